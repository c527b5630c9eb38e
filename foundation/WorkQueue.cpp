#include "foundation/WorkQueue.h"

#include <algorithm>
#include <sched.h>

namespace Tamrovel {

unsigned CWorkQueue::FileJobThreads()
{
    // The processors this thread may run on (taskset, a container's share), not all the machine
    // has: threads beyond them only take turns with the caller.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const unsigned processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                    ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                    : std::thread::hardware_concurrency();
    return std::clamp(processors, 1u, 4u);
}

CWorkQueue::CWorkQueue(unsigned threads)
{
    // A thread the system refuses ends the ones already made before the failure goes on: a
    // running thread left in the vector would end the process.
    try {
        for (unsigned i = 0; i < std::max(threads, 1u); ++i)
            m_threads.emplace_back([this] { Work(); });
    } catch (...) {
        Stop(true);
        throw;
    }
}

CWorkQueue::~CWorkQueue()
{
    Stop(true);
}

void CWorkQueue::Add(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    // A full queue lets the workers take half of it before the caller goes on: the caller wakes
    // once for many jobs, not once for each.
    if (m_pending.size() >= kMaxPending)
        m_jobTaken.wait(lock, [this] { return m_pending.size() <= kMaxPending / 2 || m_error; });
    if (m_error)
        std::rethrow_exception(m_error);
    m_pending.push_back(std::move(job));
    m_jobAdded.notify_one();
}

void CWorkQueue::Finish()
{
    Stop(false);
    if (m_error)
        std::rethrow_exception(m_error);
}

void CWorkQueue::Stop(bool drop)
{
    {
        const std::lock_guard lock(m_mutex);
        if (drop)
            m_pending.clear();
        m_closing = true;
        m_jobAdded.notify_all();
    }
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void CWorkQueue::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_jobAdded.wait(lock, [this] { return !m_pending.empty() || m_closing; });
        if (m_pending.empty() || m_error)
            return;
        std::function<void()> job = std::move(m_pending.front());
        m_pending.pop_front();
        if (m_pending.size() == kMaxPending / 2)
            m_jobTaken.notify_all();
        lock.unlock();
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        job = nullptr;
        lock.lock();
        if (error && !m_error) {
            m_error = error;
            m_pending.clear();
            m_jobTaken.notify_all();
        }
    }
}

}  // namespace Tamrovel
