#include "core/platform/large_buffer.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

// Large pages need a privilege that users lack, and Windows has no call that fills fresh pages
// in advance: the heap takes a buffer this large straight from VirtualAlloc, committed but not
// yet backed, and each page is backed at its first write. So there is no advice to give, only
// whether the buffer is large enough for its pages to be written in advance.
bool AdviseLargePages(void *, std::size_t capacity)
{
    constexpr std::size_t worthIt = std::size_t(4) << 20;
    return capacity >= worthIt;
}

// Writes once a page, in slices, so that the writers that fill the buffer meet no fault and a
// read stops between two slices when asked, as it does on Linux.
bool FaultIn(void *data, std::size_t size, const std::function<bool(std::size_t faulted)> &keepGoing)
{
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    constexpr std::size_t slice = FaultInSlice;
    auto *const bytes = static_cast<char *>(data);
    for (std::size_t at = 0; at < size; at += slice) {
        if (keepGoing && !keepGoing(at))
            return false;
        for (std::size_t p = at; p < std::min(size, at + slice); p += page)
            std::atomic_ref<char>(bytes[p]).fetch_or(0); // a write that keeps what is there
    }
    return true;
}
