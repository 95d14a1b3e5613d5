/*
 * Merges the row ranges, then walks them twice: first to add up the lengths, then to append the
 * lines.
 */
#include "core/row_texts.h"

#include <algorithm>

QString WholeTextOfRows(const RowTexts &rows, QList<std::pair<int, int>> ranges)
{
    // Ranges rather than rows: after "select all" a million rows are one range.
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<int, int>> merged;
    for (const auto &range : std::as_const(ranges)) {
        if (range.first > range.second)
            continue;
        // Sorted by first row, a range can only meet the last merged one; neighbours join too: {1,
        // 3} and {4, 6} become {1, 6}.
        if (!merged.isEmpty() && range.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    const auto forEachLine = [&](auto f) {
        for (const auto &[first, last] : std::as_const(merged)) {
            for (int row = first; row <= last; ++row) {
                if (const std::optional<LineView> line = rows.WholeText(row))
                    f(*line);
            }
        }
    };
    qsizetype units = 0;
    qsizetype lines = 0;
    forEachLine([&](LineView line) {
        units += line.size();
        ++lines;
    });
    QString text;
    if (lines == 0)
        return text;
    // One break fewer than lines: 3 and 4 units take 8.
    text.reserve(units + lines - 1);
    bool first = true;
    forEachLine([&](LineView line) {
        // Testing `text` for emptiness instead would lose the break after an empty first line.
        if (!first)
            text += u'\n';
        first = false;
        line.AppendTo(text);
    });
    return text;
}
