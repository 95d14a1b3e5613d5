#include "core/platform/large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it with EINVAL
#endif

namespace {

std::uintptr_t PageSize()
{
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    return page;
}

} // namespace

bool AdviseLargePages(void *data, std::size_t capacity)
{
    // Worth it where a whole large page fits.
    const auto firstLarge = (std::uintptr_t(data) + LargePageSize - 1) & ~std::uintptr_t(LargePageSize - 1);
    if (firstLarge + LargePageSize > std::uintptr_t(data) + capacity)
        return false;
    const std::uintptr_t page = PageSize();
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = std::uintptr_t(data) + capacity;
    if (begin < end)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    return true;
}

bool FaultIn(void *data, std::size_t size, const std::function<bool(std::size_t faulted)> &keepGoing)
{
    const std::uintptr_t page = PageSize();
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = std::uintptr_t(data) + size;
    // In slices: the call holds the process's memory map, and another thread that maps memory
    // meanwhile would wait for all of it.
    constexpr std::uintptr_t slice = FaultInSlice;
    for (auto at = begin; at < end; at += slice) {
        if (keepGoing && !keepGoing(at - begin))
            return false;
        if (::madvise(reinterpret_cast<void *>(at), std::min(slice, end - at), MADV_POPULATE_WRITE) != 0)
            break;
    }
    return true;
}
