#pragma once

#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Runs work(part) for every part from 0 to parts - 1: part 0 on this thread, each other part on a
// thread of its own where the system gives one (else on this thread after part 0). Every thread
// catches what its part throws and every thread is joined, whatever happens; the first exception
// is then thrown again here.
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
    std::vector<std::thread> threads;
    int next = 1;
    try {
        threads.reserve(size_t(parts > 1 ? parts - 1 : 0));
        for (; next < parts; ++next)
            threads.emplace_back(guarded, next);
    } catch (const std::exception &) {
        // No more threads to be had (or no memory for one): this one does the rest.
    }
    guarded(0);
    for (int part = next; part < parts; ++part)
        guarded(part);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
