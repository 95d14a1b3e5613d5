#include "core/platform/part_threads.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// How long a thread waits for another task before it ends: longer than the gaps between the
// batches of one read, short enough that no stacks stay long after it.
constexpr std::chrono::milliseconds IdleTime{250};

class ThreadPool final
{
public:
    bool Start(std::function<void()> &task)
    {
        std::unique_lock lock(m_mutex);
        // An idle thread that no queued task has claimed yet takes it.
        if (m_idle > m_tasks.size()) {
            m_tasks.push_back(std::move(task));
            m_wake.notify_one();
            return true;
        }
        lock.unlock();
        try {
            std::thread([this, first = std::move(task)]() mutable { Work(std::move(first)); }).detach();
        } catch (const std::exception &) {
            return false; // no thread: the task is dropped unrun
        }
        return true;
    }

private:
    void Work(std::function<void()> task)
    {
        for (;;) {
            task();
            task = nullptr;
            std::unique_lock lock(m_mutex);
            ++m_idle;
            const bool more = m_wake.wait_for(lock, IdleTime, [this] { return !m_tasks.empty(); });
            --m_idle;
            if (!more)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::size_t m_idle = 0;
};

ThreadPool &Pool()
{
    // Never destroyed: idle threads may still wait on it while the process ends.
    static ThreadPool *const pool = new ThreadPool;
    return *pool;
}

} // namespace

struct PartThreads::Running
{
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
};

PartThreads::PartThreads() : m_running(std::make_unique<Running>()) { }

PartThreads::~PartThreads()
{
    std::unique_lock lock(m_running->mutex);
    m_running->finished.wait(lock, [this] { return m_running->running == 0; });
}

bool PartThreads::Start(std::function<void()> task)
{
    Running &running = *m_running;
    {
        const std::lock_guard lock(running.mutex);
        ++running.running;
    }
    bool started = false;
    try {
        std::function<void()> counted = [&running, task = std::move(task)] {
            task();
            const std::lock_guard lock(running.mutex);
            if (--running.running == 0)
                running.finished.notify_all();
        };
        started = Pool().Start(counted);
    } catch (const std::exception &) { }
    if (!started) {
        const std::lock_guard lock(running.mutex);
        --running.running;
    }
    return started;
}
