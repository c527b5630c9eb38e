#pragma once
// Runs the tasks of a synchronisation job on worker threads: a dispatcher thread hands each task to
// a worker while fewer than `parallelLimit` run, parents before their children. Workers are kept
// for the next task until the dispatch ends, so a job of many small files does not pay for a new
// thread and a new connection handle per file. Task events reach the listener on worker threads
// and the view's OnAllDone (or OnFailed, when the job's own end fails) comes from the dispatcher
// thread; a window marshals them to its own thread. A derived job must call Stop in its destructor.
// A failed task is dispatched again after a pause that grows with its failures, unless its work
// refused it (a failure no retry mends):
// such a task stays failed, its children are dispatched as after a completed parent, and the job
// ends once every other task completed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ThreadCallBackBasic.h"
#include "sync/taskqueue/QueuedTask.h"

namespace Tamrovel::Sync {

// What a job's end says when tasks failed for good: "同步结束，有 N 个<what>未能同步：" and the
// first ten names, one a line ("……" after them when there are more).
std::string GivenUpText(const std::vector<std::string>& names, const char* what);

class ITaskListener {
public:
    virtual void TaskStarted(QueuedTask* task) = 0;
    virtual void TaskProgress(QueuedTask* task, long percent, long amount) = 0;
    virtual void TaskCompleted(QueuedTask* task) = 0;
    virtual void TaskFailed(QueuedTask* task, const char* text) = 0;
    virtual void TaskCancelled(QueuedTask* task) = 0;
    // A running task waits to try again; the text says why. Its next progress means it goes on.
    virtual void TaskRetrying(QueuedTask* task, const char* text) {}

protected:
    ~ITaskListener() = default;
};

class IJobView {
public:
    virtual void OnStarting() = 0;
    virtual void OnPlanning() = 0;
    virtual void OnPlanned() = 0;
    virtual void OnRunning() = 0;
    virtual void OnAllDone() = 0;
    virtual void OnFailed(const char* text) = 0;

protected:
    ~IJobView() = default;
};

class TaskQueue {
public:
    TaskQueue(IJobView* jobView, ITaskListener* taskListener, long value, bool waitForMore);
    virtual ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    virtual void TaskStarted(QueuedTask* task);
    virtual void TaskProgress(QueuedTask* task, long percent, long amount);
    virtual void TaskCompleted(QueuedTask* task);
    virtual void TaskFailed(QueuedTask* task, const char* text);
    virtual void TaskCancelled(QueuedTask* task);
    virtual void TaskRetrying(QueuedTask* task, const char* text);

    // The queue owns `work` from here on.
    long AddTask(TaskWork* work, long parentId, long initialState);
    void SetTaskItem(long id, long item);
    // UI thread: clears, plans and starts the dispatcher; failures go to the view's OnFailed. The
    // plan runs on a worker of its own; with `waiter` (a window's job runner) the calling thread
    // goes on with its events meanwhile, so that its window stays painted and a Stop (the user's
    // Esc) ends the plan. The tasks the plan added reach OnTaskAdded on the calling thread once it
    // has ended, in the order they were added (also those of a plan that failed; none of a plan
    // that was stopped).
    void Start(Win32::MFC::CThreadCallBackBasic* waiter = nullptr);
    // UI thread: ends a plan under way, cancels what has not completed and waits for every worker.
    // `pump` runs between waits of at most 100 ms so the UI thread keeps handling the calls the
    // workers post to it.
    void Stop(const std::function<void()>& pump = {});
    void Run(long id);
    void Cancel(long id);
    bool CanRun(long id) const;
    bool CanCancel(long id) const;
    void CancelAll();
    void Clear();

    QueuedTask* GetTask(long id) const;
    long TaskCount() const;
    // Tasks that failed for good: the job ends without them (its OnAllDone comes once every other
    // task completed).
    // The tasks failed for good, in the order of their ids.
    std::vector<QueuedTask*> GivenUpTasks() const;
    long GivenUpCount() const;
    bool IsRunning() const { return running.load(); }
    bool IsFinished() const { return finished.load(); }

    // Pauses before a rerun within one dispatch and before a failed task is dispatched again:
    // `first`, doubling with each further failure of the task up to `cap`.
    void SetRetryPause(std::chrono::milliseconds first, std::chrono::milliseconds cap);

    ITaskListener* listener;
    IJobView* view;
    long userValue;
    bool keepWaiting;
    long parallelLimit = 4;
    long maxRetries = 4;

protected:
    virtual void OnTaskAdded(QueuedTask* task) {}
    virtual void BeforePlan() {}
    // On the plan's worker: adds the tasks. A long plan looks at PlanStopped between its steps and
    // returns once it says so; what it throws then is not reported.
    virtual void Plan() {}
    bool PlanStopped() const { return m_stopAsked.load(); }
    // On the dispatcher thread once every task completed; a CRunException it throws reaches the
    // view's OnFailed instead of its OnAllDone.
    virtual void OnAllDone() {}
    virtual void OnStopped() {}
    // Wakes the dispatcher after a change it should look at (a task added late, for one).
    void WakeDispatcher();

private:
    friend class QueuedTask;
    void DispatchLoop();
    void WorkerMain(QueuedTask* task);
    // A pool thread: runs the tasks handed to it until the dispatch closes the pool.
    void WorkerLoop();
    QueuedTask* PickTask(long long now, long long& nextDue);
    // Every task completed or failed for good (refused).
    bool AllSettled() const;
    // The first task not completed (under m_tasksLock); moves m_completedBelow up to it.
    std::map<long, QueuedTask*>::const_iterator FirstOpenTask() const;
    std::chrono::milliseconds PauseFor(int failures) const;
    // Waits up to `pause` unless Stop or a cancellation of `task` comes first. Returns false then.
    bool PauseUnlessStopped(QueuedTask* task, std::chrono::milliseconds pause);
    void JoinDispatcher(const std::function<void()>& pump);
    // Runs Plan on its worker and announces the tasks it added; false when Stop came first.
    bool PlanOnWorker(Win32::MFC::CThreadCallBackBasic* waiter);
    // Waits, pumping, until no plan runs on a worker.
    void WaitForPlan(const std::function<void()>& pump);

    std::map<long, QueuedTask*> tasks;
    mutable std::mutex m_tasksLock;
    long nextId = 0;
    // Every task with a lower id is completed or gone (under m_tasksLock).
    mutable long m_completedBelow = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> m_dispatcherDone{true};
    std::atomic<bool> m_stopAsked{false};
    // A plan runs on its worker (changed under countLock); its tasks are announced when it has ended.
    std::atomic<bool> m_planning{false};
    long runningCount = 0;
    std::mutex countLock;
    std::condition_variable m_wake;
    bool m_wakePending = false;
    std::vector<std::thread> m_workers;
    // Tasks dispatched and not yet taken by a worker; guarded by countLock like the pool's state.
    std::deque<QueuedTask*> m_handedOut;
    long m_idleWorkers = 0;
    bool m_poolClosing = false;
    std::condition_variable m_workReady;
    std::thread dispatcher;
    std::chrono::milliseconds m_pauseFirst{1000};
    std::chrono::milliseconds m_pauseCap{60000};
};

}  // namespace Tamrovel::Sync
