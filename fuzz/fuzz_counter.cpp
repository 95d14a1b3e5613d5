// libFuzzer target for the counter: no word or dictionary crashes it, whatever UTF-16 units they
// hold (unpaired surrogates, U+0000, non-letters), and its count and marks agree with a plain
// multiset check per distinct folded line. The dictionary model's lookup is checked on the way.

#include "check.h"
#include "dictionary.h"
#include "placements.h"
#include "words.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Units whose case folding is unusual or that are not word letters at all, so that the fuzzer
// reaches them with a single byte.
// clang-format off
constexpr char16_t OddUnits[64] = {
    // Unpaired surrogates, U+0000, a non-character, BOM, replacement character.
    0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x0000, 0xFFFF, 0xFEFF, 0xFFFD,
    // Kelvin sign (folds to k), long s (to s), ß, capital ß (to ß), İ, dotless ı, micro sign
    // (to μ), μ.
    0x212A, 0x017F, 0x00DF, 0x1E9E, 0x0130, 0x0131, 0x00B5, 0x03BC,
    // Σ, σ, final ς (to σ), ypogegrammeni (to ι); Ѐ, Ё, ѐ, ё.
    0x03A3, 0x03C3, 0x03C2, 0x0345, 0x0400, 0x0401, 0x0450, 0x0451,
    // І, і, Ї, ї, Є, є, Ў, ў: Cyrillic letters that are not word letters.
    0x0406, 0x0456, 0x0407, 0x0457, 0x0404, 0x0454, 0x040E, 0x045E,
    // Combining acute and diaeresis, no-break space, line separator; old Cyrillic forms that
    // fold to в and д, and Ꙋ with a form that folds to its small letter.
    0x0301, 0x0308, 0x00A0, 0x2028, 0x1C80, 0x1C81, 0xA64A, 0x1C88,
    // À, à, É, é; Latin and Cyrillic look-alikes.
    0x00C0, 0x00E0, 0x00C9, 0x00E9, 0x0041, 0x0061, 0x0410, 0x0430,
    0x0415, 0x0435, 0x0045, 0x0065, 0x004B, 0x006B, 0x041A, 0x043A,
    // S, s, С, с; the high half of a Deseret letter, fullwidth A and a, tab.
    0x0053, 0x0073, 0x0421, 0x0441, 0xD801, 0xFF21, 0xFF41, 0x0009,
};
// clang-format on

// The input as text: '\n' ends the word and each line; bytes 0xC0–0xFF, 0xA8 and 0xB8 are the
// Windows-1251 letters, so seeds can be written as text; other bytes from 0x80 pick an odd unit;
// 0x98 takes the next two bytes as any unit, little-endian.
std::vector<QString> Split(const uint8_t *data, size_t size)
{
    std::vector<QString> parts(1);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        char16_t unit;
        if (b == '\n') {
            parts.emplace_back();
            continue;
        } else if (b < 0x80) {
            unit = b;
        } else if (b >= 0xC0) {
            unit = char16_t(0x0410 + (b - 0xC0));
        } else if (b == 0xA8) {
            unit = 0x0401;
        } else if (b == 0xB8) {
            unit = 0x0451;
        } else if (b == 0x98) {
            if (i + 2 >= size)
                break;
            unit = char16_t(data[i + 1] | (data[i + 2] << 8));
            i += 2;
        } else {
            unit = OddUnits[b - 0x80];
        }
        parts.back().append(QChar(unit));
    }
    return parts;
}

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
    std::vector<QString> parts = Split(data, size);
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
