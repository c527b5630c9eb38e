/*
 * Implements the callbacks a TaskWork uses to report on one run, turning them into guarded state
 * changes and notices to the owning TaskQueue. Every state change goes through Transition, which
 * checks and stores under the task's lock. OnError and OnRefused only record flags and text;
 * TaskQueue::WorkerMain reads them after Run returns to decide between completion, retry and
 * failure.
 */
#include "sync/taskqueue/QueuedTask.h"

#include "sync/taskqueue/TaskQueue.h"

namespace Tamrovel::Sync {

QueuedTask::QueuedTask(TaskQueue* owner, TaskWork* taskWork, long taskId, long parent, long initialState, long retries)
    : queue(owner),
      work(taskWork),
      id(taskId),
      state(initialState),
      parentId(parent),
      maxTries(retries)
{
}

QueuedTask::~QueuedTask() = default;

// Example: fromMask StateBit(StateDispatched)|StateBit(StateRunning) is 4|8 = 12; from Running
// (bit 8) the state moves, from Completed (bit 16) it does not. A stored value outside 0 to 6 is
// rejected before its bit is formed.
bool QueuedTask::Transition(unsigned fromMask, long to)
{
    std::lock_guard guard(lock);
    const long current = state.load();
    if (current < 0 || current > StateCancelled || !(fromMask & StateBit(current)))
        return false;
    state.store(to);
    return true;
}

void QueuedTask::OnStart()
{
    // Running is accepted as a source as well, so a start reported again while running still
    // reaches the listener.
    if (Transition(StateBit(StateDispatched) | StateBit(StateRunning), StateRunning))
        queue->TaskStarted(this);
}

void QueuedTask::OnProgress(long percent, long amount)
{
    // Bytes that moved show the failures before them passed: the pauses start short again.
    if (amount > 0)
        m_failedRuns.store(0);
    progress.store(percent);
    queue->TaskProgress(this, percent, amount);
}

void QueuedTask::OnComplete()
{
    {
        std::lock_guard guard(lock);
        // A run that has reported an error is judged by WorkerMain instead, so a late completion
        // cannot override that error.
        if (m_errorReported)
            return;
    }
    if (Transition(StateBit(StateDispatched) | StateBit(StateRunning), StateCompleted))
        queue->TaskCompleted(this);
}

void QueuedTask::OnError(const char* text)
{
    std::lock_guard guard(lock);
    m_errorReported = true;
    // The refusal is what fails the run for good: its text is the one the failure shows.
    if (!m_refusalReported)
        m_lastError = text ? text : "";
}

void QueuedTask::OnRetrying(const char* text)
{
    // Retry notices reach the listener only while the task is running, not after it was cancelled
    // or settled.
    if (state.load() == StateRunning)
        queue->TaskRetrying(this, text ? text : "");
}

void QueuedTask::OnRefused(const char* text)
{
    std::lock_guard guard(lock);
    m_errorReported = true;
    m_refusalReported = true;
    m_lastError = text ? text : "";
}

bool QueuedTask::PauseUnlessCancelled(std::chrono::milliseconds pause)
{
    return queue->PauseUnlessStopped(this, pause);
}

void QueuedTask::OnCancel()
{
    // Cancelled is in the mask, so a repeated cancel report still notifies the queue.
    if (Transition(StateBit(StateDispatched) | StateBit(StateRunning) | StateBit(StateCancelled), StateCancelled))
        queue->TaskCancelled(this);
}

}  // namespace Tamrovel::Sync
