#pragma once

#include "line_store.h"

#include <QStringList>

// The lines of a store as a plain list, for comparisons.
inline QStringList LinesOf(const LineStore &store)
{
    QStringList lines;
    lines.reserve(store.Count());
    for (qsizetype i = 0; i < store.Count(); ++i)
        lines.append(store.Line(i).toString());
    return lines;
}
