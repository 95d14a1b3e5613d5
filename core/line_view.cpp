/*
 * Orders two lines by their folded units, with a table-driven loop for two byte lines and the
 * comparison of words.h for two wide ones.
 */
#include "core/line_view.h"

#include "core/words.h"

#include <algorithm>

int CompareWords(LineView a, LineView b)
{
    if (!a.IsNarrow() && !b.IsNarrow())
        return CompareWords(a.Units(), b.Units());
    const qsizetype common = std::min(a.size(), b.size());
    if (a.IsNarrow() && b.IsNarrow()) {
        // Lines equal as bytes are the usual case between two lines of one file.
        const uchar *pa = a.Bytes();
        const uchar *pb = b.Bytes();
        const char16_t *folded = Narrow().FoldedUnits();
        for (qsizetype i = 0; i < common; ++i) {
            if (pa[i] == pb[i])
                continue;
            // Different bytes may still fold alike, so only a difference between the folds
            // decides.
            const char16_t fa = folded[pa[i]];
            const char16_t fb = folded[pb[i]];
            if (fa != fb)
                return fa < fb ? -1 : 1;
        }
    } else {
        for (qsizetype i = 0; i < common; ++i) {
            const char16_t fa = FoldUnit(a[i].unicode());
            const char16_t fb = FoldUnit(b[i].unicode());
            if (fa != fb)
                return fa < fb ? -1 : 1;
        }
    }
    // The common part is equal, so the shorter line, or an empty one, sorts first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
