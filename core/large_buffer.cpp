/*
 * Advises large pages for whole buffers, then faults in their used bytes from several parts at
 * once. Buffers refused by the advice are dropped, and each part takes its own stretch of those
 * left. One refusal from FaultIn ends the work for all parts.
 */
#include "large_buffer.h"

#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

bool PrepareLargeBuffers(
    const std::vector<LargeBuffer> &buffers, int threads, const std::function<bool()> &keepGoing)
{
    // The advice for each whole buffer first, so that each stays one mapping.
    std::vector<LargeBuffer> worthIt;
    for (const LargeBuffer &buffer : buffers) {
        if (AdviseLargePages(buffer.data, buffer.capacity))
            worthIt.push_back(buffer);
    }
    const int parts = std::max(threads, 1);
    std::atomic<bool> stopped{false};
    RunParts(parts, [&](int part) {
        // Only part 0 asks `keepGoing`; the others learn of a stop through `stopped`.
        const auto goOn = [&] { return !stopped && (part != 0 || !keepGoing || keepGoing()); };
        for (const LargeBuffer &buffer : worthIt) {
            // Whole large pages to each thread.
            constexpr std::uintptr_t page = std::uintptr_t(2) << 20;
            const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data);
            const auto end = begin + std::min(buffer.used, buffer.capacity);
            // Rounded up to whole pages: 5 MiB from address 1 MiB in two parts gives a share of 4
            // MiB, so ranges 1-4 and 4-6.
            const std::uintptr_t share = ((end - begin) / std::uintptr_t(parts) + page - 1) & ~(page - 1);
            const auto bound = [&](int k) {
                return k == 0    ? begin
                    : k == parts ? end
                                 : std::clamp((begin & ~(page - 1)) + share * std::uintptr_t(k), begin, end);
            };
            const std::uintptr_t from = bound(part);
            const std::uintptr_t to = bound(part + 1);
            if (from < to && !FaultIn(reinterpret_cast<void *>(from), to - from, goOn)) {
                stopped = true;
                return;
            }
        }
    });
    return !stopped;
}
