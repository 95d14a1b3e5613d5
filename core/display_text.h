#pragma once

#include "core/line_view.h"

#include <QString>

// How a list row shows a line: cut to DisplayLength units with an ellipsis after, so that drawing
// a row costs the same however long its line is. Copying and saving take the line whole.
inline constexpr qsizetype DisplayLength = 256;

QString DisplayText(LineView line);
