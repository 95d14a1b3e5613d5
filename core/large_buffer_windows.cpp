#include "large_buffer.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

// Large pages need a privilege that users lack, and Windows has no call that fills fresh pages
// in advance: the heap takes a buffer this large straight from VirtualAlloc, committed but not
// yet backed, and each page is backed at its first write. The used part is written once a page
// here, in slices, so that the writers that fill it meet no fault and a read stops between
// two slices when asked, as it does on Linux.
bool PrepareLargeBuffer(
    void *data, std::size_t capacity, std::size_t used, const std::function<bool()> &keepGoing)
{
    constexpr std::size_t worthIt = std::size_t(4) << 20;
    if (capacity < worthIt)
        return true;
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    constexpr std::size_t slice = std::size_t(16) << 20;
    auto *const bytes = static_cast<char *>(data);
    const std::size_t end = std::min(capacity, used);
    for (std::size_t at = 0; at < end; at += slice) {
        if (keepGoing && !keepGoing())
            return false;
        for (std::size_t p = at; p < std::min(end, at + slice); p += page)
            std::atomic_ref<char>(bytes[p]).fetch_or(0); // a write that keeps what is there
    }
    return true;
}
