#pragma once

#include "core/line_bits.h"
#include "core/line_store.h"

#include <QRandomGenerator>
#include <QStringList>

#include <initializer_list>

// The lines of a store as a plain list, for comparisons.
inline QStringList LinesOf(const LineStore &store)
{
    QStringList lines;
    lines.reserve(store.Count());
    for (qsizetype i = 0; i < store.Count(); ++i)
        lines.append(store.Line(i).toString());
    return lines;
}

// A bit set of `size` lines with the lines in `set` set.
inline LineBits Bits(qsizetype size, std::initializer_list<qsizetype> set)
{
    LineBits bits(size);
    for (qsizetype i : set)
        bits.Set(i);
    return bits;
}

// A random word of up to four units from a few letters, case variants among them, so that
// repeats and words equal but for case are common; sometimes empty.
inline QString RandomWord(QRandomGenerator &random)
{
    static const QString alphabet = u"аАбБёЁкzZ"_qs;
    QString word;
    const int length = random.bounded(5);
    for (int i = 0; i < length; ++i)
        word.append(alphabet[random.bounded(int(alphabet.size()))]);
    return word;
}

// What the tests read of a store's buffers that the program itself never asks.
struct LineStoreProbe
{
    // Bytes the text buffer has room for.
    static qsizetype TextCapacity(const LineStore &store) { return store.m_text.capacity(); }
    // Bytes of text the store holds for lines it no longer has (until a compaction).
    static qsizetype Garbage(const LineStore &store) { return store.m_garbage; }
    // Entries the lists of starts and of signatures have room for.
    static qsizetype StartsCapacity(const LineStore &store) { return store.m_starts.capacity(); }
    static qsizetype SignaturesCapacity(const LineStore &store) { return store.m_signatures.capacity(); }
};

inline qsizetype GarbageUnits(const LineStore &store)
{
    return LineStoreProbe::Garbage(store);
}
