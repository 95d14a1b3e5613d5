#include "ui/platform/memory_reserve.h"

#include <cstdlib>

namespace {

// Address space rather than memory: a block this large is mapped on its own and never
// touched, so it costs nothing resident, and freeing it returns it to the system at once.
constexpr std::size_t ReserveBytes = std::size_t(16) << 20;
void *reserve = nullptr; // used by the window's thread only

} // namespace

void TakeMemoryReserve()
{
    if (!reserve)
        reserve = std::malloc(ReserveBytes); // none when memory is short still: taken next time
}

void ReleaseMemoryReserve()
{
    std::free(reserve);
    reserve = nullptr;
}
