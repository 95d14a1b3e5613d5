#include "ui/thread_room.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Large enough that the allocator maps it alone and frees it back to the system at once;
// never touched, so it costs address space (on Windows, commit charge) but no memory.
constexpr std::size_t RoomBytes = std::size_t(24) << 20;
std::atomic<void *> room{nullptr};
std::thread::id windowThread;

void GiveRoomToOtherThreads()
{
    // No Qt call here: asking Qt which thread this is may itself allocate.
    if (std::this_thread::get_id() != windowThread) {
        if (void *given = room.exchange(nullptr)) {
            std::free(given);
            return; // the allocation is tried again
        }
    }
    throw std::bad_alloc();
}

} // namespace

void KeepRoomForOtherThreads()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        windowThread = std::this_thread::get_id();
        std::set_new_handler(GiveRoomToOtherThreads);
    });
    if (room.load())
        return;
    if (void *taken = std::malloc(RoomBytes)) {
        void *none = nullptr;
        if (!room.compare_exchange_strong(none, taken))
            std::free(taken);
    }
}

void UseOneHeapArena()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}
