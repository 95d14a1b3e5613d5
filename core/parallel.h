#pragma once

#include "core/platform/part_threads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

// Runs work(part) for every part from 0 to parts - 1: part 0 on this thread, each other part on a
// thread of its own where the system gives one (else on this thread after part 0), so the parts
// run side by side. Every part catches what it throws and every part is waited for, whatever
// happens; the first exception is then thrown again here.
//
// The parts wait until all their threads are started: a thread's stack is mapped while the
// process's memory map is free, and parts that fault memory in hold it, so starting the later
// threads while the first ones work could keep part 0 (which reports the progress and sees a
// cancel) from starting for hundreds of milliseconds.
template <typename Work> void RunParts(int parts, const Work &work)
{
    std::vector<std::exception_ptr> errors(size_t(parts > 0 ? parts : 0));
    const auto guarded = [&](int part) noexcept {
        try {
            work(part);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    int next = 1;
    {
        PartThreads threads;
        // Where no more threads are to be had (or no memory for one), this one does the rest.
        while (next < parts && threads.Start([&, part = next] {
            {
                std::unique_lock<std::mutex> lock(gate);
                opened.wait(lock, [&] { return open; });
            }
            guarded(part);
        }))
            ++next;
        {
            const std::lock_guard<std::mutex> lock(gate);
            open = true;
        }
        opened.notify_all();
        guarded(0);
        for (int part = next; part < parts; ++part)
            guarded(part);
    } // every part's thread done with it
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
