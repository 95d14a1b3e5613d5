#pragma once

#include <functional>
#include <memory>

// The threads of RunParts' parts. Start runs a task at once on a thread of its own and returns
// false, having run nothing, where no thread could be had; the destructor waits until every task
// started has ended. The threads are kept a moment after their task and reused: the several
// batches of one read (a dozen at a time on as many threads) then start threads once. Starting
// one costs about 1 ms under wine and 45 µs on Linux, which would otherwise be a fixed cost a
// small read pays many times over, unlike the rest of its work.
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
