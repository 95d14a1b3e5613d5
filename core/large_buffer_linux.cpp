#include "large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it with EINVAL
#endif

bool PrepareLargeBuffer(
    void *data, std::size_t capacity, std::size_t used, const std::function<bool()> &keepGoing)
{
    constexpr std::size_t worthIt = std::size_t(4) << 20;
    if (capacity < worthIt)
        return true;
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = std::uintptr_t(data) + capacity;
    if (begin >= end)
        return true;
    ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    // In slices: the call holds the process's memory map, and another thread that maps memory
    // meanwhile (the window's, painting) would wait for all of it; and a read can stop between
    // two of them.
    constexpr std::uintptr_t slice = std::uintptr_t(16) << 20;
    const auto usedEnd = std::min(end, std::uintptr_t(data) + used);
    for (auto at = begin; at < usedEnd; at += slice) {
        if (keepGoing && !keepGoing())
            return false;
        if (::madvise(reinterpret_cast<void *>(at), std::min(slice, usedEnd - at), MADV_POPULATE_WRITE) != 0)
            break;
    }
    return true;
}
