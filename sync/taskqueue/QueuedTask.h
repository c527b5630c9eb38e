#pragma once
// One task of a TaskQueue: its work, its state and the numbers the listener shows.

#include <atomic>
#include <mutex>
#include <string>

#include "sync/taskqueue/TaskWork.h"

namespace Tamrovel::Sync {

class TaskQueue;

enum TaskState : long {
    StateNotStarted = 0,
    StateWaiting = 1,
    StateDispatched = 2,
    StateRunning = 3,
    StateCompleted = 4,
    StateFailed = 5,
    StateCancelled = 6,
};

// A state's bit in the masks of the states a transition may start from.
constexpr unsigned StateBit(long state)
{
    return 1u << state;
}

class QueuedTask : public ITaskEvents, public ICancelQuery {
public:
    QueuedTask(TaskQueue* owner, TaskWork* taskWork, long taskId, long parent, long initialState, long retries);
    ~QueuedTask() override;
    QueuedTask(const QueuedTask&) = delete;
    QueuedTask& operator=(const QueuedTask&) = delete;

    void OnStart() override;
    void OnProgress(long percent, long amount) override;
    void OnComplete() override;
    // Records the error of the current run; the worker decides on a retry once `Run` has returned.
    void OnError(const char* text) override;
    void OnCancel() override;
    void OnRetrying(const char* text) override;
    void OnRefused(const char* text) override;
    bool IsCancelled() const override { return state.load() == StateCancelled; }
    // Ends at once when the task is cancelled or its queue stopped.
    bool PauseUnlessCancelled(std::chrono::milliseconds pause) override;

    long State() const { return state.load(); }
    // Failed for good: not dispatched again unless the user runs it.
    bool IsGivenUp() const { return m_givenUp.load(); }
    // Done with: completed, or failed for good.
    bool IsSettled() const
    {
        const long now = State();
        return now == StateCompleted || (now == StateFailed && IsGivenUp());
    }

    TaskQueue* queue;
    TaskWork* work;
    const long id;
    std::atomic<long> state;
    std::atomic<long> progress{0};
    const long parentId;
    std::atomic<long> listItem{-1};
    long tries = 0;
    const long maxTries;

private:
    friend class TaskQueue;
    // Moves to `to` when the current state is one of `from` (a bit per state). Returns whether it moved.
    bool Transition(unsigned fromMask, long to);

    std::mutex lock;
    // Set by OnError during the current run; a run that reported an error never completes.
    bool m_errorReported = false;
    std::string m_lastError;
    // Runs that failed since the task was last run by hand or last moved bytes: the pause before
    // the next try, within a dispatch or before the next one, grows with it.
    std::atomic<int> m_failedRuns{0};
    // Steady-clock nanoseconds before which a failed task is not dispatched again.
    std::atomic<long long> m_notBefore{0};
    // The current run reported a refusal (under lock), and the task failed for good.
    bool m_refusalReported = false;
    std::atomic<bool> m_givenUp{false};
};

}  // namespace Tamrovel::Sync
