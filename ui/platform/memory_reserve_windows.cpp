#include "ui/platform/memory_reserve.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// What runs out on Windows is the commit charge: memory promised to the processes, backed by
// RAM and the paging file. The reserve is address space with that promise, never touched, so it
// takes no RAM; giving it back lets the box commit what it needs.
constexpr SIZE_T ReserveBytes = SIZE_T(16) << 20;
void *reserve = nullptr; // used by the window's thread only

} // namespace

void TakeMemoryReserve()
{
    if (!reserve) // none when memory is short still: taken next time
        reserve = ::VirtualAlloc(nullptr, ReserveBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseMemoryReserve()
{
    if (reserve)
        ::VirtualFree(reserve, 0, MEM_RELEASE);
    reserve = nullptr;
}
