#include "core/found_words.h"

#include "core/narrow_code.h"
#include "core/prefetch.h"
#include "core/signature.h"
#include "core/words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <span>
#include <utility>

namespace {

// The letters a word must hold, each at least so many times, case ignored. One pass over a word
// notes which letters it has and which it has twice, as LineSignature does for a line; that
// settles every need of up to two of a letter. Only a word that passes it is counted letter by
// letter, and only when a letter is needed three times or more, or a unit other than a word
// letter is needed.
class LetterNeeds
{
public:
    explicit LetterNeeds(QStringView letters)
    {
        std::array<qsizetype, 64> need{};
        for (QChar c : letters) {
            const UnitClasses::Class unit = m_classes(c.unicode());
            ++m_total;
            if (unit.bit == OtherUnitBit) {
                m_counted.push_back(unit.folded);
                continue;
            }
            const quint64 bit = quint64(1) << unit.bit;
            if (++need[unit.bit] == 3)
                m_counted.push_back(unit.folded);
            (need[unit.bit] == 1 ? m_once : m_twice) |= bit;
        }
        std::sort(m_counted.begin(), m_counted.end());
        m_counted.erase(std::unique(m_counted.begin(), m_counted.end()), m_counted.end());
        for (char16_t folded : m_counted)
            m_times.push_back(Times(letters, folded));
        const char16_t *units = Narrow().Units();
        for (size_t byte = 0; byte < m_byteBits.size(); ++byte)
            m_byteBits[byte] = quint64(1) << m_classes(units[byte]).bit;
    }

    bool IsEmpty() const { return m_total == 0; }
    // No word shorter than this holds them all.
    qsizetype Total() const { return m_total; }

    bool HeldBy(LineView word) const
    {
        quint64 seen = 0;
        quint64 twice = 0;
        const auto note = [&](quint64 bit) {
            twice |= seen & bit;
            seen |= bit;
        };
        if (word.IsNarrow()) {
            // Most words: a letter's bit straight from its byte.
            for (const uchar byte : std::span(word.Bytes(), size_t(word.size())))
                note(m_byteBits[byte]);
        } else {
            word.AllUnits([&](char16_t u) {
                note(quint64(1) << m_classes(u).bit);
                return true;
            });
        }
        if ((seen & m_once) != m_once || (twice & m_twice) != m_twice)
            return false;
        for (size_t i = 0; i < m_counted.size(); ++i) {
            if (Times(word, m_counted[i]) < m_times[i])
                return false;
        }
        return true;
    }

private:
    // How many units of `text` fold to `folded`.
    qsizetype Times(LineView text, char16_t folded) const
    {
        qsizetype times = 0;
        text.AllUnits([&](char16_t u) {
            times += m_classes(u).folded == folded;
            return true;
        });
        return times;
    }

    const UnitClasses &m_classes = ClassesOfUnits();
    std::array<quint64, 256> m_byteBits{}; // the bit of each byte's letter in a narrow word
    qsizetype m_total = 0;
    quint64 m_once = 0; // the letters needed
    quint64 m_twice = 0; // of them, those needed at least twice
    // Units needed three times or more, or not word letters: counted in the text.
    std::vector<char16_t> m_counted;
    std::vector<qsizetype> m_times;
};

} // namespace

FoundWords::FoundWords(const LineStore &store, LineText text, const LineBits &matched)
    : m_text(std::move(text))
{
    // A counting sort by length: the usual lengths in a table, the rare longer ones in a map,
    // so that a line of a million letters costs no million-entry table.
    constexpr qsizetype tableLengths = 1024;
    std::vector<qsizetype> usual(tableLengths, 0);
    std::map<qsizetype, qsizetype, std::greater<>> longer;
    const auto slot = [&](qsizetype length) -> qsizetype & {
        return length < tableLengths ? usual[size_t(length)] : longer[length];
    };
    matched.ForEach([&](qsizetype line) { ++slot(store.Line(line).size()); });

    for (const auto &[length, count] : longer)
        m_groups.push_back({length, 0, count, count});
    for (qsizetype length = tableLengths - 1; length >= 0; --length) {
        if (const qsizetype count = usual[size_t(length)]; count > 0)
            m_groups.push_back({length, 0, count, count});
    }
    // From here on a length's slot holds where its next match goes.
    qsizetype at = 0;
    for (Group &group : m_groups) {
        group.first = at;
        slot(group.length) = at;
        at += group.count;
    }
    m_starts.resize(size_t(at));
    matched.ForEach([&](qsizetype line) {
        const quint32 start = quint32(store.Start(line));
        m_starts[size_t(slot(store.Line(line).size())++)] = start;
        if (store.IsWide(line))
            m_wideStarts.push_back(start);
    });

    m_filter = {Shortest(), Longest(), {}};
    ListRows();
}

qsizetype FoundWords::LengthOf(qsizetype match) const
{
    const auto after = std::upper_bound(m_groups.begin(), m_groups.end(), match,
        [](qsizetype m, const Group &group) { return m < group.first; });
    return std::prev(after)->length;
}

bool FoundWords::IsFiltered() const
{
    return m_filter.from > Shortest() || m_filter.to < Longest() || !m_filter.letters.isEmpty();
}

void FoundWords::SetFilter(const Filter &filter)
{
    m_filter = filter;
    std::vector<quint64>().swap(m_passed);
    std::vector<quint32>().swap(m_passedBefore);
    for (Group &group : m_groups)
        group.shown = group.length >= filter.from && group.length <= filter.to ? group.count : 0;

    LetterNeeds needs(filter.letters);
    if (!needs.IsEmpty() && !m_starts.empty()) {
        m_passed.assign((m_starts.size() + 63) / 64, 0);
        for (Group &group : m_groups) {
            if (group.shown == 0)
                continue;
            group.shown = 0;
            if (group.length < needs.Total())
                continue;
            // A group's words lie far apart in the text: asking for the text of a later one
            // early hides most of the wait for it.
            constexpr qsizetype ahead = 16;
            for (qsizetype m = group.first, end = group.first + group.count; m < end; ++m) {
                if (m + ahead < end)
                    PrefetchAddress(m_text.At(m_starts[size_t(m + ahead)], group.length, false).Bytes());
                // The group tells the length: Word() would look it up.
                const quint32 start = m_starts[size_t(m)];
                if (needs.HeldBy(m_text.At(start, group.length, IsWide(start)))) {
                    m_passed[size_t(m) / 64] |= quint64(1) << (m % 64);
                    ++group.shown;
                }
            }
        }
        m_passedBefore.resize(m_passed.size());
        quint32 before = 0;
        for (size_t w = 0; w < m_passed.size(); ++w) {
            m_passedBefore[w] = before;
            before += quint32(std::popcount(m_passed[w]));
        }
    }
    ListRows();
}

void FoundWords::ListRows()
{
    m_shownGroups.clear();
    m_shownCount = 0;
    qsizetype row = 0;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const qsizetype shown = m_groups[g].shown;
        if (shown == 0)
            continue;
        m_shownGroups.push_back({qsizetype(g), row});
        row += 1 + shown;
        m_shownCount += shown;
    }
    m_rowCount = row;
}

FoundWords::Row FoundWords::RowAt(qsizetype row) const
{
    if (row < 0 || row >= m_rowCount)
        return {};
    const auto after = std::upper_bound(m_shownGroups.begin(), m_shownGroups.end(), row,
        [](qsizetype r, const Shown &shown) { return r < shown.firstRow; });
    const Shown &shown = *std::prev(after);
    const qsizetype offset = row - shown.firstRow;
    if (offset == 0)
        return {shown.group, -1};
    return {shown.group, ShownMatch(m_groups[size_t(shown.group)], offset - 1)};
}

qsizetype FoundWords::ShownMatch(const Group &group, qsizetype k) const
{
    if (!LetterFilterOn())
        return group.first + k;
    // The match whose rank among those passed is that of the group's first match plus k.
    const size_t firstWord = size_t(group.first) / 64;
    const quint64 below = (quint64(1) << (group.first % 64)) - 1;
    const quint32 wanted
        = quint32(m_passedBefore[firstWord] + std::popcount(m_passed[firstWord] & below) + k);
    const size_t w = size_t(
        std::upper_bound(m_passedBefore.begin(), m_passedBefore.end(), wanted) - m_passedBefore.begin() - 1);
    quint64 bits = m_passed[w];
    for (quint32 skip = wanted - m_passedBefore[w]; skip > 0; --skip)
        bits &= bits - 1;
    return qsizetype(w * 64) + std::countr_zero(bits);
}
