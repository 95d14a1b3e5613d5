#pragma once

#include <QString>

// The read's steps apart, timed inside the process so that a Windows build under wine can be
// compared with the Linux one step by step (a profiler cannot name functions in a Windows
// program under wine): the file read into a fresh buffer; fresh memory, four bytes a byte of
// the file, prepared as the read prepares its buffers, on one thread and split over two; and
// one thread started and joined as the read's parts are.
int RunReadStepsTrial(const QString &path);
