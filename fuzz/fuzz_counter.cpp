// libFuzzer target for the counter: no word or dictionary crashes it, whatever UTF-16 units they
// hold (unpaired surrogates, U+0000, non-letters), and its count and marks agree with a plain
// multiset check per distinct folded line. The dictionary model's lookup is checked on the way.

#include "check.h"
#include "core/dictionary.h"
#include "core/placements.h"
#include "count_oracle.h"
#include "counter_input.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

void CheckCount(const QString &word, const LineStore &lines, const PlainCount &expected)
{
    const PlacementCount result = CountPlacements(word, lines);
    std::set<qsizetype> marks;
    result.matched.ForEach([&marks](qsizetype line) { marks.insert(line); });

    Require(result.count == expected.count, "the count is the number of matching groups");
    Require(result.matched.Size() == lines.Count(), "one bit per line");
    Require(marks == expected.marked, "the first line of each matching group is marked");
    Require(result.lastMarked == expected.last, "the greatest matching group is marked last");
}

QStringList LinesOf(const LineStore &store)
{
    QStringList lines;
    for (qsizetype i = 0; i < store.Count(); ++i)
        lines.append(store.Line(i).toString());
    return lines;
}

// The first line equal to `word` as a word, the plain way.
qsizetype FirstEqual(const QString &word, const QStringList &lines)
{
    const std::u16string folded = FoldedPlainly(word);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (FoldedPlainly(lines[i]) == folded)
            return i;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<QString> parts = SplitCounterInput(data, size);
    const QString word = parts.front();
    QStringList lines(parts.begin() + 1, parts.end());

    // The dictionary as the window keeps it: loaded at once, then typed in one by one (a word
    // already there is refused), then a line removed; the model keeps its own line summaries
    // through all of that.
    Dictionary model;
    const qsizetype loaded = lines.size() / 2;
    model.ReplaceAll(lines.first(loaded));
    const QStringList typed = lines.sliced(loaded);
    lines.resize(loaded);
    for (const QString &line : typed) {
        const bool absent = FirstEqual(line, lines) < 0;
        Require(model.AddIfAbsent(line) == absent, "a word already there is refused");
        if (absent)
            lines.append(line);
    }
    Require(model.IndexOf(word) == FirstEqual(word, lines), "the model finds the first equal line");
    if (!lines.isEmpty()) {
        const qsizetype removed = qsizetype(size % size_t(lines.size()));
        model.Delete(removed);
        lines.removeAt(removed);
        Require(model.IndexOf(word) == FirstEqual(word, lines), "the model finds the first equal line");
    }
    Require(LinesOf(model.Store()) == lines, "the model holds the lines");

    // Counted from the model's summaries and from summaries made afresh.
    const PlainCount expected = CountPlainly(word, lines);
    CheckCount(word, model.Store(), expected);
    CheckCount(word, LineStore::FromLines(lines), expected);
    return 0;
}
