#pragma once

#include "ui/thread_room.h"

// Memory set aside while the program runs, so that the out-of-memory box can always be built and
// painted: with none left, building a message box fails inside fonts, painting or logging.
// Taken at start-up; an error box gives it back while it shows and takes it again after.
void TakeMemoryReserve();
void ReleaseMemoryReserve();

// Gives the reserve back for as long as it lives (an error box's), then takes it again.
class MemoryReserveReleased
{
public:
    MemoryReserveReleased() { ReleaseMemoryReserve(); }
    ~MemoryReserveReleased()
    {
        TakeMemoryReserve();
        KeepRoomForOtherThreads();
    }
    MemoryReserveReleased(const MemoryReserveReleased &) = delete;
    MemoryReserveReleased &operator=(const MemoryReserveReleased &) = delete;
};
