/*
 * Leaves memory as it is: no advice is given and no stop reported.
 */
#include "large_buffer.h"

bool PrepareLargeBuffer(void *, std::size_t, std::size_t, const std::function<bool()> &)
{
    return true;
}

bool AdviseLargePages(void *, std::size_t)
{
    return false;
}

bool FaultIn(void *, std::size_t, const std::function<bool()> &)
{
    return true;
}
