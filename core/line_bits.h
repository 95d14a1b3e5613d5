#pragma once

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <vector>

// One bit per dictionary line: the matches of a count. A million matches take 125 KB, and the
// next or previous match is found 64 lines at a time.
class LineBits
{
public:
    LineBits() = default;
    explicit LineBits(qsizetype size) : m_words(size_t(size + 63) / 64), m_size(size) { }

    qsizetype Size() const { return m_size; }
    bool IsEmpty() const { return m_count == 0; }
    // How many bits are set.
    qsizetype Count() const { return m_count; }

    bool Test(qsizetype i) const { return m_words[size_t(i) / 64] >> (i % 64) & 1; }
    void Set(qsizetype i)
    {
        quint64 &word = m_words[size_t(i) / 64];
        const quint64 bit = quint64(1) << (i % 64);
        m_count += (word & bit) == 0;
        word |= bit;
    }

    // The first set bit at or after `from`, or -1.
    qsizetype Next(qsizetype from) const;
    // The last set bit at or before `from`, or -1.
    qsizetype Previous(qsizetype from) const;
    // The number of set bits before `i`.
    qsizetype Rank(qsizetype i) const;

    void Resize(qsizetype size);
    // Removes bit `i`; the bits after it move down by one.
    void Remove(qsizetype i);

    // Calls f(i) for every set bit, in increasing order.
    template <typename F> void ForEach(F f) const
    {
        for (size_t w = 0; w < m_words.size(); ++w) {
            for (quint64 bits = m_words[w]; bits != 0; bits &= bits - 1)
                f(qsizetype(w * 64) + std::countr_zero(bits));
        }
    }

    bool operator==(const LineBits &other) const = default;

private:
    std::vector<quint64> m_words;
    qsizetype m_size = 0;
    qsizetype m_count = 0;
};
