#pragma once
// Runs jobs on a few threads while the caller makes the next ones: the composers' and the folder
// import's file copies and page writes, where each job is a file of its own and most of its cost
// is the calls around it, not the bytes. Jobs run in any order: the caller adds only jobs that touch different files.
// The first failure is thrown at the next Add or at Finish; after it no further job starts.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Tamrovel {

class CWorkQueue {
public:
    // Threads for jobs on files (listings, copies, page writes): their cost is mostly the calls
    // for each file, and a few threads keep the file system busy while the caller makes the next jobs.
    // No more than the processors the calling thread may run on.
    static unsigned FileJobThreads();

    // At most threads jobs at once (at least one).
    explicit CWorkQueue(unsigned threads);
    // Jobs not yet started are dropped (a cancel or a failure ends the caller's work); the running
    // ones are waited for.
    ~CWorkQueue();
    CWorkQueue(const CWorkQueue&) = delete;
    CWorkQueue& operator=(const CWorkQueue&) = delete;

    // Waits while many jobs are pending.
    void Add(std::function<void()> job);
    // Waits until every job has run; throws the first failure.
    void Finish();

private:
    static constexpr size_t kMaxPending = 256;

    void Stop(bool drop);
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_jobAdded;
    std::condition_variable m_jobTaken;
    std::deque<std::function<void()>> m_pending;
    std::exception_ptr m_error;
    bool m_closing = false;
    std::vector<std::thread> m_threads;
};

}  // namespace Tamrovel
