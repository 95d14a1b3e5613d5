#pragma once

#include "core/line_store.h"
#include "core/slot_counts.h"

#include <functional>
#include <memory>
#include <vector>

// What grouping the equal lines of a store did, for tests.
struct GroupingCounts
{
    qint64 comparisons = 0; // of two lines' text
};

// The words of room (CountedSlots) that the grouping of `lines` lines on `threads` threads
// works in: a key for each line, then a set of line flags for each of its parts.
size_t GroupingRoomWords(qsizetype lines, int threads);

// Sets LineSignature::FirstOfClass on the first line of every class of lines equal under
// CompareWords, and clears it on the others, on `threads` threads. Lines are grouped by their
// hashes, sorted as keys of hash and line rather than by their text, and every class is
// confirmed against its first line's text in one pass; lines of one hash that differ (a hash
// shared by chance, or a file made against it) are sorted by their text, so that the work stays
// about n log n comparisons whatever the input. False when `keepGoing`, told now and then on
// this thread how much is done (0 to 1), says to stop. `counted`, when given, holds every line's
// hash already counted (SlotBits tables, any number), which is the grouping's first step, and
// the room the keys take where it is large enough.
// Every thread catches what it throws and all are joined; what one threw (running out of memory)
// is thrown again here. `partStarted`, for tests, is called on each thread as it starts its
// part (part 0 on this one).
bool MarkFirstOfClass(const LineStore &store, LineSignature *signatures,
    const std::function<bool(double done)> &keepGoing, GroupingCounts *counts, int threads,
    CountedSlots counted = {},
    const std::function<void(int part)> &partStarted = {});
