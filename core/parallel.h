#pragma once

#include "core/platform/part_threads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

// Holds the threads of a batch until all of them are started: a thread's stack is mapped while
// the process's memory map is free, and threads that fault memory in hold it, so starting the
// later threads while the first ones work could keep the starting thread (which reports the
// progress and sees a cancel) from its own share for hundreds of milliseconds.
class StartGate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Runs work(part) for every part from 0 to parts - 1: part 0 on this thread, each other part on a
// thread of its own where the system gives one (else on this thread after part 0), so the parts
// run side by side. Every part catches what it throws and every part is waited for, whatever
// happens; the first exception is then thrown again here. The parts start together (StartGate).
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
    StartGate gate;
    int next = 1;
    {
        PartThreads threads;
        // Where no more threads are to be had (or no memory for one), this one does the rest.
        while (next < parts && threads.Start([&, part = next] {
            gate.Wait();
            guarded(part);
        }))
            ++next;
        gate.Open();
        guarded(0);
        for (int part = next; part < parts; ++part)
            guarded(part);
    } // every part's thread done with it
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
