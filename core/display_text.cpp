/*
 * Shortens a line for display without splitting a surrogate pair at the cut.
 */
#include "core/display_text.h"

QString DisplayText(LineView line)
{
    if (line.size() <= DisplayLength)
        return line.toString();
    qsizetype cut = DisplayLength;
    // A pair across units 255 and 256 is dropped whole, leaving 255 units.
    if (line[cut - 1].isHighSurrogate())
        --cut;
    return line.first(cut).toString() + QChar(0x2026);
}
