/*
 * Gives no advice and faults nothing in, never asking `keepGoing`.
 */
#include "core/platform/large_buffer.h"

bool AdviseLargePages(void *, std::size_t)
{
    return false;
}

bool FaultIn(void *, std::size_t, const std::function<bool(std::size_t)> &)
{
    return true;
}
