#pragma once

#include "line_bits.h"
#include "line_store.h"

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
