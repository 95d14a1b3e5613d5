#pragma once

#include "core/platform/part_threads.h"

#include <exception>
#include <vector>

// Runs work(part) for every part from 0 to parts - 1: part 0 on this thread, each other part on a
// thread of its own where the system gives one (else on this thread after part 0), so the parts
// run side by side. Every part catches what it throws and every part is waited for, whatever
// happens; the first exception is then thrown again here.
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
    int next = 1;
    {
        PartThreads threads;
        // Where no more threads are to be had (or no memory for one), this one does the rest.
        while (next < parts && threads.Start([&guarded, part = next] { guarded(part); }))
            ++next;
        guarded(0);
        for (int part = next; part < parts; ++part)
            guarded(part);
    } // every part's thread done with it
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
