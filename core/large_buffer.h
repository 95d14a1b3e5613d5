#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The large pages the system backs memory with where it can.
inline constexpr std::size_t LargePageSize = std::size_t(2) << 20;

// On a virtual machine the first write to each fresh 4 KiB page costs microseconds, which is
// most of the time a large dictionary takes to load. Asks the system to back the `capacity`
// bytes at `data` with large pages and to fault in the first `used` bytes in one call.
// Only advice: where the system cannot, nothing changes. Small buffers are left alone. Asks
// `keepGoing` now and then (when given): false stops the work and is returned.
bool PrepareLargeBuffer(
    void *data, std::size_t capacity, std::size_t used, const std::function<bool()> &keepGoing = {});

struct LargeBuffer
{
    void *data;
    std::size_t capacity;
    std::size_t used;
};

// PrepareLargeBuffer for each buffer, the faulting in split over `threads` threads; `keepGoing`
// is told how much of this thread's share is done (0 to 1), on this thread only.
bool PrepareLargeBuffers(const std::vector<LargeBuffer> &buffers, int threads,
    const std::function<bool(double done)> &keepGoing = {});

// The two halves of PrepareLargeBuffer: the advice, false where the buffer is too small for
// it; and the faulting in of `size` bytes at `data`.
bool AdviseLargePages(void *data, std::size_t capacity);
bool FaultIn(void *data, std::size_t size, const std::function<bool()> &keepGoing = {});
