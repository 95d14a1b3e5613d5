/*
 * Searches, counts and edits the bits a 64-bit word at a time. Bits past `m_size` in the last word
 * must stay zero, because `Next` and `ForEach` read whole words without checking the size.
 */
#include "core/line_bits.h"

qsizetype LineBits::Next(qsizetype from) const
{
    from = std::max<qsizetype>(from, 0);
    if (from >= m_size)
        return -1;
    size_t w = size_t(from) / 64;
    quint64 bits = m_words[w] & (~quint64(0) << (from % 64));
    while (bits == 0) {
        if (++w == m_words.size())
            return -1;
        bits = m_words[w];
    }
    return qsizetype(w * 64) + std::countr_zero(bits);
}

qsizetype LineBits::Previous(qsizetype from) const
{
    from = std::min(from, m_size - 1);
    if (from < 0)
        return -1;
    size_t w = size_t(from) / 64;
    // Keeps the bits up to `from`: for 66 the shift is 61, leaving the low three.
    quint64 bits = m_words[w] & (~quint64(0) >> (63 - from % 64));
    while (bits == 0) {
        if (w-- == 0)
            return -1;
        bits = m_words[w];
    }
    return qsizetype(w * 64) + 63 - std::countl_zero(bits);
}

qsizetype LineBits::Rank(qsizetype i) const
{
    i = std::clamp<qsizetype>(i, 0, m_size);
    qsizetype rank = 0;
    const size_t whole = size_t(i) / 64;
    for (size_t w = 0; w < whole; ++w)
        rank += std::popcount(m_words[w]);
    if (i % 64 != 0)
        rank += std::popcount(m_words[whole] & (~quint64(0) >> (64 - i % 64)));
    return rank;
}

void LineBits::Resize(qsizetype size)
{
    if (size < m_size) {
        // Counted while the words are still there; clearing the cut-off bits keeps a later growth
        // from bringing them back.
        m_count = Rank(size);
        if (size % 64 != 0)
            m_words[size_t(size) / 64] &= ~quint64(0) >> (64 - size % 64);
    }
    m_words.resize(size_t(size + 63) / 64);
    m_size = size;
}

void LineBits::Remove(qsizetype i)
{
    Q_ASSERT(i >= 0 && i < m_size);
    m_count -= Test(i);
    size_t w = size_t(i) / 64;
    const int at = int(i % 64);
    const quint64 low = m_words[w] & ((quint64(1) << at) - 1);
    // At 63 nothing lies above, and a shift by 64 would be undefined.
    const quint64 high = at == 63 ? 0 : (m_words[w] >> (at + 1)) << at;
    m_words[w] = low | high;
    // Each later word passes its lowest bit to the top of the word before.
    for (++w; w < m_words.size(); ++w) {
        m_words[w - 1] |= (m_words[w] & 1) << 63;
        m_words[w] >>= 1;
    }
    --m_size;
    m_words.resize(size_t(m_size + 63) / 64);
}
