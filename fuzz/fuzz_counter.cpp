// libFuzzer target for the counter: no word or dictionary crashes it, whatever UTF-16 units they
// hold (unpaired surrogates, U+0000, non-letters), and its count and marks agree with a plain
// multiset check per distinct folded line. The dictionary model's lookup is checked on the way.

#include "check.h"
#include "core/dictionary.h"
#include "core/placements.h"
#include "core/words.h"
#include "counter_input.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::u16string Folded(const QString &s)
{
    std::u16string folded;
    folded.reserve(size_t(s.size()));
    for (QChar c : s)
        folded.push_back(FoldUnit(c.unicode()));
    return folded;
}

// What the counter must find, worked out the plain way: lines are grouped by their folded text;
// a group matches when its folded units, counted, are all available among the word's.
struct Expected
{
    qsizetype count = 0;
    std::set<int> marked; // the first line of each matching group
    int last = -1; // the first line of the matching group whose folded text is greatest
};

Expected Oracle(const QString &word, const QStringList &lines)
{
    std::unordered_map<char16_t, int> available;
    for (char16_t u : Folded(word))
        ++available[u];

    Expected expected;
    std::set<std::u16string> seen;
    std::u16string greatest;
    for (int i = 0; i < lines.size(); ++i) {
        const std::u16string folded = Folded(lines[i]);
        if (folded.empty() || !seen.insert(folded).second)
            continue;
        std::unordered_map<char16_t, int> needed;
        bool fits = true;
        for (char16_t u : folded)
            fits = fits && ++needed[u] <= available[u];
        if (!fits)
            continue;
        ++expected.count;
        expected.marked.insert(i);
        if (expected.last < 0 || folded > greatest) {
            expected.last = i;
            greatest = folded;
        }
    }
    return expected;
}

void CheckCount(const QString &word, const LineStore &lines, const Expected &expected)
{
    const PlacementCount result = CountPlacements(word, lines);
    std::set<int> marks;
    result.matched.ForEach([&marks](qsizetype line) { marks.insert(int(line)); });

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
    const std::u16string folded = Folded(word);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (Folded(lines[i]) == folded)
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
    const Expected expected = Oracle(word, lines);
    CheckCount(word, model.Store(), expected);
    CheckCount(word, LineStore::FromLines(lines), expected);
    return 0;
}
