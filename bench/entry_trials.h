#pragma once

#include <QtGlobal>

// The entry fields at their length limit, in an offscreen window over a generated dictionary of
// `lines` lines: a paste of a word of the limit's length, a repaint of the full field, a key
// typed and a Backspace there, a count of that word, and a repaint at other lengths for
// comparison. Prints its own table of medians (ms).
int RunEntryTrial(int &argc, char **argv, qsizetype lines);
