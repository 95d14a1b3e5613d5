#include "core/platform/large_buffer.h"

#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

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
    std::atomic<std::uintptr_t> faulted{0}; // by all the parts
    std::mutex mutex;
    std::condition_variable partEnded;
    int busy = 0; // parts under way
    RunParts(parts, [&](int part) {
        {
            const std::lock_guard lock(mutex);
            ++busy;
        }
        const auto goOn = [&] {
            return !stopped
                && (part != 0 || !keepGoing
                    || keepGoing(
                        total > 0 ? double(faulted.load(std::memory_order_relaxed)) / double(total) : 1));
        };
        for (const LargeBuffer &buffer : worthIt) {
            // Whole large pages to each thread.
            constexpr std::uintptr_t page = LargePageSize;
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
            std::size_t counted = 0; // of this range, in `faulted`
            const auto count = [&](std::size_t done) {
                faulted.fetch_add(done - std::exchange(counted, done), std::memory_order_relaxed);
            };
            if (from < to && !FaultIn(reinterpret_cast<void *>(from), to - from, [&](std::size_t done) {
                    count(done);
                    return goOn();
                })) {
                stopped = true;
                break;
            }
            count(to - from);
        }
        std::unique_lock lock(mutex);
        if (--busy == 0)
            partEnded.notify_all();
        // The system can take far longer over some pages than others (compacting memory for
        // them): part 0 asks on while the others end, and a stop ends them within a slice. Only
        // for the parts under way: where no thread was to be had, the rest run on this one after
        // part 0.
        while (part == 0 && busy > 0) {
            partEnded.wait_for(lock, std::chrono::milliseconds(2));
            if (busy > 0 && !stopped) {
                lock.unlock();
                if (!goOn())
                    stopped = true;
                lock.lock();
            }
        }
    });
    return !stopped;
}
