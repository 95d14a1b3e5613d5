#pragma once

#include "core/row_texts.h"

#include <QtGlobal>

// What a view of the dictionary asks of the model it shows, whether the whole dictionary or its
// marked lines alone: which line a row shows, and where the marked rows are. Answered from the
// model's own tables, so that none of it walks the rows.
class DictionaryRows : public RowTexts
{
public:
    // The dictionary line shown in `row`.
    virtual qsizetype LineOfRow(int row) const = 0;
    // The row that shows dictionary line `line` or, when that is not shown, the first marked row
    // after it, wrapping round; -1 when there is none.
    virtual int RowOfLine(qsizetype line) const = 0;
    // The first marked row after `row` (or before it), wrapping round; from -1 the first (or the
    // last) marked row. -1 when no row is marked.
    virtual int NextMarkedRow(int row, bool forward) const = 0;
};
