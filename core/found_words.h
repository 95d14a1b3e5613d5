#pragma once

#include "core/line_bits.h"
#include "core/line_store.h"

#include <QStringView>

#include <algorithm>
#include <vector>

// A count's matches as a list to read: grouped by length, longest first, in dictionary order
// within a group, and shown through a filter by length and by letters. A match costs four bytes
// (where its text starts); the text itself is the dictionary's, shared, and stays as it was
// whatever later happens to the dictionary.
//
// The shown words are rows of a flat list: each group that shows a word has a header row, then
// a row for each word it shows.
class FoundWords
{
public:
    struct Group
    {
        qsizetype length = 0; // of each word, in UTF-16 units
        qsizetype first = 0; // its first match
        qsizetype count = 0; // its matches
        qsizetype shown = 0; // of them, those the filter lets through
    };

    // What a row holds: a group's header (match -1) or one of its words.
    struct Row
    {
        qsizetype group = -1;
        qsizetype match = -1;
    };

    FoundWords() = default;
    // The lines set in `matched` (one bit per line of `store`), whose text `text` is.
    FoundWords(const LineStore &store, LineText text, const LineBits &matched);

    qsizetype Count() const { return qsizetype(m_starts.size()); }
    bool IsEmpty() const { return m_starts.empty(); }
    // The lengths of the shortest and the longest match; 0 when there is none.
    qsizetype Shortest() const { return m_groups.empty() ? 0 : m_groups.back().length; }
    qsizetype Longest() const { return m_groups.empty() ? 0 : m_groups.front().length; }
    const std::vector<Group> &Groups() const { return m_groups; }

    // Which words show: those of `from` to `to` units that hold each of `letters` at least as
    // often as `letters` does, case ignored. The whole range and no letters show every word. A
    // new filter is a field here and its test in SetFilter.
    struct Filter
    {
        qsizetype from = 0;
        qsizetype to = 0;
        QString letters;
    };
    void SetFilter(const Filter &filter);
    // Whether the filter can hide a word: a narrower range or some letters.
    bool IsFiltered() const;
    qsizetype ShownCount() const { return m_shownCount; }

    qsizetype RowCount() const { return m_rowCount; }
    Row RowAt(qsizetype row) const;

    LineView Word(qsizetype match) const
    {
        const quint32 start = m_starts[size_t(match)];
        return m_text.At(start, LengthOf(match), IsWide(start));
    }
    // Where the match's text started in the store it was listed from (LineStore::Start).
    qsizetype Start(qsizetype match) const { return m_starts[size_t(match)]; }
    qsizetype LengthOf(qsizetype match) const;

    // Calls f(group, word) for every shown word, in the list's order.
    template <typename F> void ForEachShown(F f) const
    {
        for (const Shown &shown : m_shownGroups) {
            const Group &group = m_groups[size_t(shown.group)];
            for (qsizetype k = 0; k < group.shown; ++k)
                f(shown.group, Word(ShownMatch(group, k)));
        }
    }

private:
    struct Shown
    {
        qsizetype group;
        qsizetype firstRow; // its header's
    };

    // The k-th shown match of `group`.
    qsizetype ShownMatch(const Group &group, qsizetype k) const;
    bool LetterFilterOn() const { return !m_passed.empty(); }
    bool IsWide(quint32 start) const
    {
        return !m_wideStarts.empty() && std::binary_search(m_wideStarts.begin(), m_wideStarts.end(), start);
    }
    void ListRows();

    LineText m_text;
    std::vector<quint32> m_starts; // by group, then in dictionary order
    std::vector<quint32> m_wideStarts; // of the matches kept in UTF-16, in order; mostly none
    std::vector<Group> m_groups; // longest first

    Filter m_filter;
    // With letters to hold: one bit per match that holds them, and the bits set before each
    // 64 matches, so that the k-th shown word is found without a list of them.
    std::vector<quint64> m_passed;
    std::vector<quint32> m_passedBefore;
    std::vector<Shown> m_shownGroups;
    qsizetype m_shownCount = 0;
    qsizetype m_rowCount = 0;
};
