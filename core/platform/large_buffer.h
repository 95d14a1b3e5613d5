#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The large pages the system backs memory with where it can.
inline constexpr std::size_t LargePageSize = std::size_t(2) << 20;

struct LargeBuffer
{
    void *data;
    std::size_t capacity;
    std::size_t used;
};

// On a virtual machine the first write to each fresh 4 KiB page costs microseconds, which is
// most of the time a large dictionary takes to load. Asks the system to back each buffer's
// `capacity` bytes with large pages and faults in its first `used` bytes up front, split over
// `threads` threads. Only advice: where the system cannot, nothing changes; small buffers are left
// alone. `keepGoing` is told how much of all the faulting in is done (0 to 1), on the calling
// thread only: false stops the work and is returned.
bool PrepareLargeBuffers(const std::vector<LargeBuffer> &buffers, int threads,
    const std::function<bool(double done)> &keepGoing = {});

// Fresh memory is faulted in a slice at a time: between two, a read can stop, and another
// thread that maps memory (the window's, painting) gets its turn. One large page: under
// contention a slice of 4 KiB pages can take tens of milliseconds.
inline constexpr std::size_t FaultInSlice = LargePageSize;

// The two halves of the preparation, for each system: the advice, false where the buffer is too
// small for it; and the faulting in of `size` bytes at `data`, asking `keepGoing` before each
// slice with the bytes faulted in so far.
bool AdviseLargePages(void *data, std::size_t capacity);
bool FaultIn(void *data, std::size_t size, const std::function<bool(std::size_t faulted)> &keepGoing = {});
