#pragma once

#include <functional>
#include <memory>

// The threads of RunParts' parts. Start runs a task at once on a thread of its own and returns
// false, having run nothing, where no thread could be had; the destructor waits until every task
// started has ended. On Linux and elsewhere each task has a new thread, joined at the end, so that
// no stack outlives the parts. On Windows the threads are kept a moment after their task and
// reused: the several batches of one read then start threads once, and starting one costs about
// 1 ms under wine (45 µs on Linux).
class PartThreads final
{
public:
    PartThreads();
    ~PartThreads();
    PartThreads(const PartThreads &) = delete;
    PartThreads &operator=(const PartThreads &) = delete;

    bool Start(std::function<void()> task);

private:
    struct Running;
    std::unique_ptr<Running> m_running;
};
