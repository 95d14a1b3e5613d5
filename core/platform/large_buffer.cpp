#include "core/platform/large_buffer.h"

#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

bool PrepareLargeBuffers(
    const std::vector<LargeBuffer> &buffers, int threads, const std::function<bool(double done)> &keepGoing)
{
    // The advice for each whole buffer first, so that each stays one mapping.
    std::vector<LargeBuffer> worthIt;
    for (const LargeBuffer &buffer : buffers) {
        if (AdviseLargePages(buffer.data, buffer.capacity))
            worthIt.push_back(buffer);
    }
    // A thread is worth its start only for tens of megabytes; a small load makes none.
    constexpr std::uintptr_t leastPerThread = std::uintptr_t(32) << 20;
    std::uintptr_t total = 0;
    for (const LargeBuffer &buffer : worthIt)
        total += std::min(buffer.used, buffer.capacity);
    const int parts
        = int(std::clamp<std::uintptr_t>(total / leastPerThread, 1, std::uintptr_t(std::max(threads, 1))));
    // One large page at a time, to whichever part is free: the system can take far longer over
    // some pages than others (compacting memory for them), and part 0, which asks whether to go
    // on, would otherwise wait for the slowest part's whole share without asking.
    struct Slice
    {
        std::uintptr_t from;
        std::uintptr_t to;
    };
    std::vector<Slice> slices;
    for (const LargeBuffer &buffer : worthIt) {
        const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data);
        const auto end = begin + std::min(buffer.used, buffer.capacity);
        for (std::uintptr_t at = begin; at < end;) {
            const std::uintptr_t next = std::min(end, (at & ~std::uintptr_t(LargePageSize - 1)) + LargePageSize);
            slices.push_back({at, next});
            at = next;
        }
    }
    std::atomic<bool> stopped{false};
    std::atomic<size_t> taken{0};
    std::atomic<std::uintptr_t> faulted{0}; // by all the parts
    RunParts(parts, [&](int part) {
        const auto goOn = [&](std::size_t) {
            return !stopped
                && (part != 0 || !keepGoing
                    || keepGoing(
                        total > 0 ? double(faulted.load(std::memory_order_relaxed)) / double(total) : 1));
        };
        for (size_t k = taken++; k < slices.size(); k = taken++) {
            const Slice slice = slices[k];
            if (!FaultIn(reinterpret_cast<void *>(slice.from), slice.to - slice.from, goOn)) {
                stopped = true;
                return;
            }
            faulted.fetch_add(slice.to - slice.from, std::memory_order_relaxed);
        }
    });
    return !stopped;
}
