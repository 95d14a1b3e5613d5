#include "core/placements.h"

#include "core/words.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Letter counts of the word, and a scratch count for the line under test.
// Letters are counted by their LetterBit; any other unit by its folded value,
// in tables made only for a word that has such units.
class UnitBudget
{
public:
    explicit UnitBudget(QStringView word)
    {
        for (QChar c : word) {
            const UnitClasses::Class unit = m_classes(c.unicode());
            m_letters |= quint64(1) << std::min(int(unit.bit), LineSignature::OtherBit);
            if (unit.bit != OtherUnitBit) {
                const qsizetype count = ++m_available[unit.bit];
                if (count <= LineSignature::MaxMultiplicity)
                    m_atLeast[size_t(count)] |= (quint64(1) << unit.bit) & LineSignature::RussianLetters;
            } else {
                if (m_otherAvailable.empty()) {
                    m_otherAvailable.assign(0x10000, 0);
                    m_otherTaken.assign(0x10000, 0);
                }
                ++m_otherAvailable[unit.folded];
            }
        }
    }

    // The word's letters as in LineSignature::Letters().
    quint64 Letters() const { return m_letters; }
    // The Russian letters the word has at least `times` times (up to MaxMultiplicity).
    quint64 AtLeast(int times) const { return m_atLeast[size_t(times)]; }

    // True when every folded unit of `line` is available often enough.
    bool Covers(LineView line)
    {
        qsizetype used = 0;
        const bool ok = line.AllUnits([&](char16_t u) {
            const UnitClasses::Class unit = m_classes(u);
            ++used;
            return unit.bit != OtherUnitBit
                ? ++m_taken[unit.bit] <= m_available[unit.bit]
                : !m_otherTaken.empty() && ++m_otherTaken[unit.folded] <= m_otherAvailable[unit.folded];
        });
        line.first(used).AllUnits([&](char16_t u) {
            const UnitClasses::Class unit = m_classes(u);
            if (unit.bit != OtherUnitBit)
                m_taken[unit.bit] = 0;
            else if (!m_otherTaken.empty())
                m_otherTaken[unit.folded] = 0;
            return true;
        });
        return ok;
    }

private:
    const UnitClasses &m_classes = ClassesOfUnits();
    quint64 m_letters = 0;
    std::array<quint64, LineSignature::MaxMultiplicity + 1> m_atLeast{};
    std::array<qsizetype, 64> m_available{};
    std::array<qsizetype, 64> m_taken{};
    std::vector<quint32> m_otherAvailable;
    std::vector<quint32> m_otherTaken;
};

// CompareWords(lines[a], lines[b]) > 0, from the signatures where they can tell.
bool IsGreater(const LineStore &lines, qsizetype a, qsizetype b)
{
    const LineSignature &sa = lines.Signature(a);
    const LineSignature &sb = lines.Signature(b);
    constexpr int unknown = LineSignature::UnknownRank;
    const int firstA = sa.First();
    const int firstB = sb.First();
    if (firstA != unknown && firstB != unknown) {
        if (firstA != firstB)
            return firstA > firstB;
        const int secondA = sa.Second();
        const int secondB = sb.Second();
        if (secondA != secondB && secondA != unknown && secondB != unknown)
            return secondA > secondB;
    }
    return CompareWords(lines.Line(a), lines.Line(b)) > 0;
}

} // namespace

PlacementCount CountPlacements(QStringView word, const LineStore &lines)
{
    const LineSignature *signatures = lines.Signatures();
    const qsizetype lineCount = lines.Count();

    // Matches are kept as one bit per line: a count that matches a million lines stores 125 KB
    // rather than megabytes of indexes.
    PlacementCount result;
    result.matched = LineBits(lineCount);
    if (word.isEmpty())
        return result;

    UnitBudget budget(word);
    const quint64 foreign = ~budget.Letters() & LineSignature::LetterBits;
    const quint64 scarce = ~budget.AtLeast(2) & LineSignature::RussianLetters;
    // By the line's Multiplicity(): the letters the word has fewer times than that.
    std::array<quint64, LineSignature::MaxMultiplicity + 1> fewer;
    for (int times = 0; times <= LineSignature::MaxMultiplicity; ++times)
        fewer[size_t(times)] = ~budget.AtLeast(std::max(times, 2)) & LineSignature::RussianLetters;

    // Only the first line of a class can count; one AND rejects a line that is not, or has a
    // letter the word lacks, another one a line with a letter the word has only once but the
    // line twice. Most lines fail the first: both tests are one branch.
    const quint64 firstAndForeign = foreign | LineSignature::FirstOfClass;
    for (qsizetype i = 0; i < lineCount; ++i) {
        const LineSignature &s = signatures[i];
        const quint64 repeated = s.Repeated();
        if (((s.bits & firstAndForeign) != LineSignature::FirstOfClass) | ((repeated & scarce) != 0)
            || s.Letters() == 0)
            continue;
        if (s.Has(LineSignature::NeedsText)) {
            if (!budget.Covers(lines.Line(i)))
                continue;
        } else if (const quint64 tight = repeated & fewer[size_t(s.Multiplicity())]; tight != 0) {
            // Some repeated letters are in the word fewer times than the line's most repeated
            // letter is in the line. If that is all of them, the most repeated one is among
            // them. If only that one occurs more than twice, the others occur twice, which the
            // word has.
            if (tight == repeated)
                continue;
            if (s.Has(LineSignature::SingleTop)) {
                if (tight & (quint64(1) << s.Top()))
                    continue;
            } else if (!budget.Covers(lines.Line(i))) {
                continue;
            }
        }
        result.matched.Set(i);
        // The first two units order almost every pair; the rest need the text.
        if (result.lastMarked < 0 || IsGreater(lines, i, result.lastMarked))
            result.lastMarked = i;
    }
    result.count = result.matched.Count();
    return result;
}
