#include "core/platform/large_buffer.h"

#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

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
    std::atomic<bool> stopped{false};
    // Part 0's share of all, for the progress.
    std::uintptr_t share = 0;
    for (const LargeBuffer &buffer : worthIt)
        share += std::min(buffer.used, buffer.capacity) / std::uintptr_t(parts);
    RunParts(parts, [&](int part) {
        std::uintptr_t faulted = 0;
        const auto goOn = [&] {
            return !stopped
                && (part != 0 || !keepGoing || keepGoing(share > 0 ? double(faulted) / double(share) : 1));
        };
        for (const LargeBuffer &buffer : worthIt) {
            // Whole large pages to each thread.
            constexpr std::uintptr_t page = std::uintptr_t(2) << 20;
            const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data);
            const auto end = begin + std::min(buffer.used, buffer.capacity);
            const std::uintptr_t each = ((end - begin) / std::uintptr_t(parts) + page - 1) & ~(page - 1);
            const auto bound = [&](int k) {
                return k == 0    ? begin
                    : k == parts ? end
                                 : std::clamp((begin & ~(page - 1)) + each * std::uintptr_t(k), begin, end);
            };
            const std::uintptr_t from = bound(part);
            const std::uintptr_t to = bound(part + 1);
            const std::uintptr_t before = faulted;
            if (from < to && !FaultIn(reinterpret_cast<void *>(from), to - from, [&] {
                    // Asked before each slice of FaultIn's.
                    const bool goingOn = goOn();
                    faulted = std::min(to - from + before, faulted + (std::uintptr_t(16) << 20));
                    return goingOn;
                })) {
                stopped = true;
                return;
            }
            faulted = before + (to - from);
        }
    });
    return !stopped;
}
