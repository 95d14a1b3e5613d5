/*
 * Gives each task a new thread, kept until the destructor joins them all.
 */
#include "core/platform/part_threads.h"

#include <exception>
#include <thread>
#include <vector>

struct PartThreads::Running
{
    std::vector<std::thread> threads;
};

PartThreads::PartThreads() : m_running(std::make_unique<Running>()) { }

PartThreads::~PartThreads()
{
    for (std::thread &thread : m_running->threads)
        thread.join();
}

bool PartThreads::Start(std::function<void()> task)
{
    try {
        // When thread creation throws, the vector gains no element, so each one stays joinable.
        m_running->threads.emplace_back(std::move(task));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
