#pragma once

#include "core/line_view.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// What a view of lines asks of the model it shows to copy rows whole: the text of a row however
// long it is (a row shows a long line cut short), straight from the model's own store rather
// than through a QVariant for each row.
class RowTexts
{
public:
    virtual ~RowTexts() = default;

    // The whole line shown in `row`; nothing for a row that shows no line (a group's header).
    virtual std::optional<LineView> WholeText(int row) const = 0;
};

// The lines of the rows in `ranges` (the first and the last row of each, in any order,
// overlapping or not), one a line, in row order, each row once; rows that show no line are left
// out. One allocation however many rows.
QString WholeTextOfRows(const RowTexts &rows, QList<std::pair<int, int>> ranges);
