#pragma once

#include <QString>

// A word list refused in the program's format, checked to its end in the reading that explains
// the refusal: `--refusal RUNS FILE` times, in fresh processes, the refusal (the read that ends
// with it) against the first pass alone over the file in that reading, and their peak memory.
int RunRefusalTable(int runs, const QString &path);
// One child: `refusal` or `first_pass` over the file.
int RunRefusalTrial(const QString &kind, const QString &path);
