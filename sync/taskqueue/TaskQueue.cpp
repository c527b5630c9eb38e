/*
 * Runs a job's tasks: a plan step adds them, then a dispatcher thread hands them to a pool of
 * worker threads, at most parallelLimit at a time. Tasks live in an id-ordered map under
 * m_tasksLock; the dispatcher and workers coordinate on countLock, with m_wake waking the
 * dispatcher and the threads waiting on the plan or the dispatcher's end, and m_workReady waking
 * idle workers. Start must come first; Stop or the destructor ends the threads before the tasks
 * and their work objects are deleted, because workers hold raw task pointers. Failed tasks are
 * retried within a dispatch and again later after a growing pause, unless refused.
 */
#include "sync/taskqueue/TaskQueue.h"

#include <algorithm>
#include <limits>

#include "foundation/Exception.h"
#include "foundation/ThreadTask.h"

namespace Tamrovel::Sync {

namespace {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Example: with 12 names, the text gives the count 12, lists the first 10 names on their own lines
// and ends with a line of ellipsis; with 3 names all three are listed and no ellipsis is added.
std::string GivenUpText(const std::vector<std::string>& names, const char* what)
{
    constexpr size_t kNamed = 10;
    std::string text = "同步结束，有 " + std::to_string(names.size()) + " 个" + what + "未能同步：";
    for (size_t i = 0; i < names.size() && i < kNamed; ++i)
        text += "\n" + names[i];
    if (names.size() > kNamed)
        text += "\n……";
    return text;
}

TaskQueue::TaskQueue(IJobView* jobView, ITaskListener* taskListener, long value, bool waitForMore)
    : listener(taskListener),
      view(jobView),
      userValue(value),
      keepWaiting(waitForMore)
{
}

TaskQueue::~TaskQueue()
{
    // Stops and joins the dispatcher before Clear, since the dispatcher and its workers still use
    // the tasks that Clear deletes.
    if (dispatcher.joinable()) {
        running.store(false);
        WakeDispatcher();
        dispatcher.join();
    }
    Clear();
}

void TaskQueue::TaskStarted(QueuedTask* task)
{
    if (listener)
        listener->TaskStarted(task);
}

void TaskQueue::TaskProgress(QueuedTask* task, long percent, long amount)
{
    if (listener)
        listener->TaskProgress(task, percent, amount);
}

void TaskQueue::TaskCompleted(QueuedTask* task)
{
    if (listener)
        listener->TaskCompleted(task);
}

void TaskQueue::TaskFailed(QueuedTask* task, const char* text)
{
    if (listener)
        listener->TaskFailed(task, text);
}

void TaskQueue::TaskCancelled(QueuedTask* task)
{
    if (listener)
        listener->TaskCancelled(task);
}

void TaskQueue::TaskRetrying(QueuedTask* task, const char* text)
{
    if (listener)
        listener->TaskRetrying(task, text);
}

long TaskQueue::AddTask(TaskWork* work, long parentId, long initialState)
{
    QueuedTask* task;
    {
        std::lock_guard guard(m_tasksLock);
        // Ids come from a counter that only grows, so a new task always sorts after every existing
        // one in the map.
        const long id = nextId++;
        task = new QueuedTask(this, work, id, parentId, initialState, maxRetries);
        tasks[id] = task;
    }
    // A plan's tasks are announced once it has ended, before any dispatcher runs.
    if (m_planning.load())
        return task->id;
    // Outside planning the task is announced and the dispatcher woken at once, so it can be picked
    // straight away.
    OnTaskAdded(task);
    WakeDispatcher();
    return task->id;
}

QueuedTask* TaskQueue::GetTask(long id) const
{
    std::lock_guard guard(m_tasksLock);
    // Negative ids and ids at or past the map's size are answered with nullptr before the lookup.
    if (id < 0 || static_cast<unsigned long>(id) >= tasks.size())
        return nullptr;
    auto found = tasks.find(id);
    return found == tasks.end() ? nullptr : found->second;
}

long TaskQueue::TaskCount() const
{
    std::lock_guard guard(m_tasksLock);
    return static_cast<long>(tasks.size());
}

void TaskQueue::SetTaskItem(long id, long item)
{
    if (QueuedTask* task = GetTask(id))
        task->listItem.store(item);
}

void TaskQueue::Run(long id)
{
    QueuedTask* task = GetTask(id);
    // Only NotStarted, Failed or Cancelled tasks can be run again; a task that is waiting,
    // dispatched, running or completed is left alone.
    if (task &&
        task->Transition(StateBit(StateNotStarted) | StateBit(StateFailed) | StateBit(StateCancelled), StateWaiting)) {
        // A run by hand clears the retry delay, the failure count that grows the pause, and the
        // given-up flag, so PickTask treats the task as fresh; Waiting is also the first state
        // PickTask looks for.
        task->m_notBefore.store(0);
        task->m_failedRuns.store(0);
        task->m_givenUp.store(false);
        WakeDispatcher();
    }
}

void TaskQueue::Cancel(long id)
{
    QueuedTask* task = GetTask(id);
    if (task && task->Transition(StateBit(StateNotStarted) | StateBit(StateWaiting) | StateBit(StateDispatched) |
                                     StateBit(StateRunning),
                                 StateCancelled))
        WakeDispatcher();
}

bool TaskQueue::CanRun(long id) const
{
    QueuedTask* task = GetTask(id);
    // A job that ended runs nothing more.
    if (!task || finished.load())
        return false;
    const long state = task->State();
    return state == StateNotStarted || state == StateFailed || state == StateCancelled;
}

bool TaskQueue::CanCancel(long id) const
{
    QueuedTask* task = GetTask(id);
    // True for the four states from NotStarted to Running, the same ones Cancel accepts.
    return task && task->State() >= StateNotStarted && task->State() <= StateRunning;
}

void TaskQueue::CancelAll()
{
    // Once the job has ended, its settled states are kept as they are.
    if (finished.load())
        return;
    {
        // Each Transition also takes that task's own lock, so m_tasksLock is always taken before a
        // task's lock.
        std::lock_guard guard(m_tasksLock);
        for (auto& [id, task] : tasks)
            task->Transition(StateBit(StateNotStarted) | StateBit(StateWaiting) | StateBit(StateDispatched) |
                                 StateBit(StateRunning),
                             StateCancelled);
    }
    WakeDispatcher();
}

void TaskQueue::Clear()
{
    std::lock_guard guard(m_tasksLock);
    // The queue owns each task's work as well as the task; both are deleted here.
    for (auto& [id, task] : tasks) {
        delete task->work;
        delete task;
    }
    tasks.clear();
}

void TaskQueue::SetRetryPause(std::chrono::milliseconds first, std::chrono::milliseconds cap)
{
    m_pauseFirst = first;
    m_pauseCap = cap;
}

std::chrono::milliseconds TaskQueue::PauseFor(int failures) const
{
    // The growth between first and cap is up to GrowingPause; failures is the count of runs failed
    // so far.
    return GrowingPause(m_pauseFirst, failures, m_pauseCap);
}

void TaskQueue::WakeDispatcher()
{
    {
        // The pending flag is set under the lock the dispatcher checks it under, so a wake that
        // arrives before the dispatcher starts waiting is not lost.
        std::lock_guard guard(countLock);
        m_wakePending = true;
    }
    // All waiters share m_wake, so this also reaches WaitForPlan, JoinDispatcher and
    // PauseUnlessStopped, whose predicates check their own conditions.
    m_wake.notify_all();
}

void TaskQueue::Start(Win32::MFC::CThreadCallBackBasic* waiter)
{
    // A second Start first ends the previous dispatcher, then deletes its tasks and resets the
    // finished and stop flags.
    if (dispatcher.joinable()) {
        running.store(false);
        WakeDispatcher();
        dispatcher.join();
    }
    Clear();
    finished.store(false);
    m_stopAsked.store(false);
    try {
        // The view hears each phase in order; an exception from any of them ends the start with
        // OnFailed, unless a stop was asked, in which case nothing is reported.
        view->OnStarting();
        BeforePlan();
        view->OnPlanning();
        if (!PlanOnWorker(waiter))
            return;
        view->OnPlanned();
        view->OnRunning();
    } catch (const CRunException& e) {
        if (!m_stopAsked.load())
            view->OnFailed(e.what());
        return;
    } catch (...) {
        if (!m_stopAsked.load())
            view->OnFailed("发生异常！");
        return;
    }
    // A Stop that arrived while planning leaves the dispatcher unstarted.
    if (m_stopAsked.load())
        return;
    running.store(true);
    m_dispatcherDone.store(false);
    dispatcher = std::thread(&TaskQueue::DispatchLoop, this);
}

bool TaskQueue::PlanOnWorker(Win32::MFC::CThreadCallBackBasic* waiter)
{
    long firstId;
    {
        std::lock_guard guard(m_tasksLock);
        // The first id the plan can give is recorded, so only the tasks the plan adds are
        // announced afterwards.
        firstId = nextId;
    }
    {
        std::lock_guard guard(countLock);
        // The flag is set under countLock, the lock WaitForPlan's predicate is checked under.
        m_planning.store(true);
    }
    std::exception_ptr failure;
    try {
        CThreadTask worker;
        worker.Run(
            [this](CThreadTask&) {
                // Told from the worker itself: a Stop waiting for the plan runs inside this Run.
                struct Ended {
                    TaskQueue* queue;
                    // The destructor clears the planning flag even when Plan throws, so
                    // WaitForPlan cannot wait forever.
                    ~Ended()
                    {
                        {
                            std::lock_guard guard(queue->countLock);
                            queue->m_planning.store(false);
                        }
                        queue->m_wake.notify_all();
                    }
                } ended{this};
                Plan();
                return true;
            },
            waiter);
    } catch (...) {
        failure = std::current_exception();
    }
    // A stopped plan announces nothing; Stop deletes its tasks.
    if (m_stopAsked.load())
        return false;
    std::vector<QueuedTask*> added;
    {
        std::lock_guard guard(m_tasksLock);
        for (auto it = tasks.lower_bound(firstId); it != tasks.end(); ++it)
            added.push_back(it->second);
    }
    // Tasks are announced after the lock is released, and before any exception from the plan is
    // passed on, so the listener knows every task that exists.
    for (QueuedTask* task : added)
        OnTaskAdded(task);
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void TaskQueue::WaitForPlan(const std::function<void()>& pump)
{
    for (;;) {
        {
            std::unique_lock lock(countLock);
            // Waits in 100 ms slices and calls pump between them, so the calling thread keeps
            // doing its own work while the plan ends.
            if (m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_planning.load(); }))
                return;
        }
        if (pump)
            pump();
    }
}

void TaskQueue::Stop(const std::function<void()>& pump)
{
    // The flags are set before waiting, so the plan's end and the dispatcher's loop both see the
    // stop.
    m_stopAsked.store(true);
    running.store(false);
    WakeDispatcher();
    WaitForPlan(pump);
    JoinDispatcher(pump);
    // OnStopped is called only when the job did not end by itself.
    if (!finished.load())
        OnStopped();
    Clear();
}

void TaskQueue::JoinDispatcher(const std::function<void()>& pump)
{
    if (!dispatcher.joinable())
        return;
    for (;;) {
        {
            std::unique_lock lock(countLock);
            // The thread is joined only after the dispatcher reports done, so the wait can be
            // sliced and pumped instead of blocking in join.
            if (m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_dispatcherDone.load(); }))
                break;
        }
        if (pump)
            pump();
    }
    dispatcher.join();
}

std::map<long, QueuedTask*>::const_iterator TaskQueue::FirstOpenTask() const
{
    // Completed is a task's last state and ids only grow: what lay below the mark stays
    // completed, so a job of thousands of files is not walked from its start at every pick.
    auto open = tasks.lower_bound(m_completedBelow);
    // Example: with ids 0 to 4, 0 and 1 completed and 2 running, the mark becomes 2 and the next
    // call starts its walk at id 2. When every task is completed, the mark moves past the last id.
    // Callers hold m_tasksLock, which guards the mark.
    while (open != tasks.end() && open->second->State() == StateCompleted)
        ++open;
    if (open != tasks.end())
        m_completedBelow = open->first;
    else if (!tasks.empty())
        m_completedBelow = tasks.rbegin()->first + 1;
    return open;
}

bool TaskQueue::AllSettled() const
{
    std::lock_guard guard(m_tasksLock);
    // Completed tasks below the mark are settled by definition, so only the rest are checked.
    for (auto it = FirstOpenTask(); it != tasks.end(); ++it)
        if (!it->second->IsSettled())
            return false;
    return true;
}

std::vector<QueuedTask*> TaskQueue::GivenUpTasks() const
{
    std::lock_guard guard(m_tasksLock);
    std::vector<QueuedTask*> givenUp;
    for (const auto& [id, task] : tasks)
        if (task->State() == StateFailed && task->IsGivenUp())
            givenUp.push_back(task);
    return givenUp;
}

long TaskQueue::GivenUpCount() const
{
    return static_cast<long>(GivenUpTasks().size());
}

QueuedTask* TaskQueue::PickTask(long long now, long long& nextDue)
{
    std::lock_guard guard(m_tasksLock);
    const auto open = FirstOpenTask();
    for (long wanted :
         {static_cast<long>(StateWaiting), static_cast<long>(StateNotStarted), static_cast<long>(StateFailed)}) {
        for (auto it = open; it != tasks.end(); ++it) {
            QueuedTask* task = it->second;
            if (task->State() != wanted)
                continue;
            if (task->parentId >= 0) {
                // A parent that failed for good has done what it could: its children go on
                // (MirrorAgent's node was made; only a file of it was refused).
                auto parent = tasks.find(task->parentId);
                // A child whose parent is missing or not yet settled is skipped and stays in its
                // state for a later pass.
                if (parent == tasks.end() || !parent->second->IsSettled())
                    continue;
            }
            if (wanted == StateFailed) {
                if (task->IsGivenUp())
                    continue;
                const long long due = task->m_notBefore.load();
                // A failed task still in its pause is skipped, and its due time may shorten the
                // dispatcher's wait so it is looked at again in time.
                if (due > now) {
                    nextDue = std::min(nextDue, due);
                    continue;
                }
            }
            // The transition fails if the task changed state since it was read, for example by a
            // cancel, and the walk goes on.
            if (task->Transition(StateBit(wanted), StateDispatched))
                return task;
        }
    }
    return nullptr;
}

void TaskQueue::DispatchLoop()
{
    bool allDone = false;
    {
        std::unique_lock lock(countLock);
        // countLock is held while picking, and PickTask takes m_tasksLock, so countLock is always
        // taken before m_tasksLock.
        while (running.load()) {
            long long nextDue = std::numeric_limits<long long>::max();
            // Cleared before the pass, so any wake during it makes the wait below return at once.
            m_wakePending = false;
            if (runningCount < parallelLimit) {
                if (QueuedTask* task = PickTask(NowNs(), nextDue)) {
                    ++runningCount;
                    m_handedOut.push_back(task);
                    // m_idleWorkers counts idle threads, including those started but not yet
                    // waiting. Example: no idle threads and one task handed out means 0 < 1, so a
                    // thread is started and counted idle; a second pick while it is still idle
                    // gives 1 < 2 and starts another.
                    if (static_cast<std::size_t>(m_idleWorkers) < m_handedOut.size()) {
                        // Counted idle from here: it will take a task as soon as it runs.
                        ++m_idleWorkers;
                        m_workers.emplace_back(&TaskQueue::WorkerLoop, this);
                    } else {
                        m_workReady.notify_one();
                    }
                    continue;
                }
                // Only a queue not told to keep waiting ends by itself, once every task is
                // completed or given up.
                if (!keepWaiting && AllSettled()) {
                    allDone = true;
                    break;
                }
            }
            auto woken = [this] { return m_wakePending || !running.load(); };
            // With no failed task waiting out a pause, the dispatcher sleeps until a wake;
            // otherwise it also wakes at the earliest due time.
            if (nextDue == std::numeric_limits<long long>::max())
                m_wake.wait(lock, woken);
            else
                m_wake.wait_for(lock, std::chrono::nanoseconds(std::max(0LL, nextDue - NowNs())), woken);
        }
    }
    if (allDone) {
        // finished is set before the hooks run, so CanRun and CancelAll already treat the job as
        // ended.
        finished.store(true);
        running.store(false);
        std::string failure;
        try {
            OnAllDone();
        } catch (const CRunException& e) {
            failure = e.what();
        } catch (...) {
            failure = "发生异常！";
        }
        if (failure.empty())
            view->OnAllDone();
        else
            view->OnFailed(failure.c_str());
    } else {
        // A stopped queue cancels what is left, so working tasks see IsCancelled and their pauses
        // end.
        CancelAll();
    }
    {
        std::unique_lock lock(countLock);
        // Workers decrement runningCount and notify m_wake, so this waits until every task handed
        // out has come back.
        m_wake.wait(lock, [this] { return runningCount == 0; });
        // Closing is set under the lock and before the notify, so each idle worker wakes, finds no
        // task and returns.
        m_poolClosing = true;
    }
    m_workReady.notify_all();
    for (auto& worker : m_workers)
        worker.join();
    m_workers.clear();
    {
        std::lock_guard guard(countLock);
        m_poolClosing = false;
        // m_poolClosing is reset for a later Start, and done is reported only after every worker
        // has been joined.
        m_dispatcherDone.store(true);
    }
    m_wake.notify_all();
}

bool TaskQueue::PauseUnlessStopped(QueuedTask* task, std::chrono::milliseconds pause)
{
    std::unique_lock lock(countLock);
    // True when the whole pause passed; false as soon as the queue stops or the task is cancelled,
    // checked on each wake of m_wake.
    return !m_wake.wait_for(lock, pause, [this, task] { return !running.load() || task->IsCancelled(); });
}

void TaskQueue::WorkerLoop()
{
    std::unique_lock lock(countLock);
    for (;;) {
        m_workReady.wait(lock, [this] { return !m_handedOut.empty() || m_poolClosing; });
        // The worker stops counting as idle on every wake, including the one that closes the pool.
        --m_idleWorkers;
        // Tasks are handed out only while running, and closing comes after every one has been
        // taken, so an empty list here means the pool is closing.
        if (m_handedOut.empty())
            return;
        QueuedTask* task = m_handedOut.front();
        m_handedOut.pop_front();
        lock.unlock();
        WorkerMain(task);
        lock.lock();
        // Given back and idle again under one hold of the lock, so the dispatcher never starts
        // a further thread for a task this one is about to take.
        --runningCount;
        ++m_idleWorkers;
        m_wakePending = true;
        m_wake.notify_all();
    }
}

void TaskQueue::WorkerMain(QueuedTask* task)
{
    // tries counts the retries within one dispatch; the failure count that grows the pause between
    // dispatches is kept apart in m_failedRuns.
    task->tries = 0;
    TaskWork* work = task->work;
    for (;;) {
        {
            std::lock_guard guard(task->lock);
            // The flags are reset before each run, so an error from an earlier run does not carry
            // over.
            task->m_errorReported = false;
            task->m_refusalReported = false;
        }
        work->sink = task;
        work->cancel = task;
        try {
            work->Run();
        } catch (const std::exception& e) {
            task->OnError(e.what());
        } catch (...) {
            task->OnError("发生异常！");
        }
        std::string error;
        bool refused;
        {
            std::lock_guard guard(task->lock);
            refused = task->m_refusalReported;
            // With no error reported, a state that has left Dispatched and Running, such as
            // Completed or Cancelled, ends the dispatch.
            if (!task->m_errorReported) {
                const long state = task->state.load();
                if (state != StateDispatched && state != StateRunning)
                    break;
                // A work that returned without a result has not done its job.
                task->m_errorReported = true;
                task->m_lastError = "发生异常！";
            }
            error = task->m_lastError;
        }
        // A cancelled task ends here without a failure notice, whatever the run reported.
        if (task->IsCancelled())
            break;
        if (refused) {
            // A refusal gives up at once, skipping the remaining tries and any later dispatch.
            task->m_givenUp.store(true);
            if (task->Transition(StateBit(StateDispatched) | StateBit(StateRunning), StateFailed))
                TaskFailed(task, error.c_str());
            break;
        }
        // Example: with maxTries 2 and every run failing, the work runs three times in one
        // dispatch, with a pause before each of the two retries, then the task fails.
        if (task->tries < task->maxTries && running.load()) {
            ++task->tries;
            // Not a bare "running" for the whole pause: the listener hears why the task runs again.
            task->OnRetrying(RetryNotice(task->tries, false, error).c_str());
            // A stop or cancel during the pause ends the dispatch without marking the task failed.
            if (!PauseUnlessStopped(task, PauseFor(++task->m_failedRuns)))
                break;
            continue;
        }
        if (task->Transition(StateBit(StateDispatched) | StateBit(StateRunning), StateFailed)) {
            // The delay is measured on the steady clock used by PickTask, so the task is not
            // dispatched again before the pause has passed.
            task->m_notBefore.store(
                NowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(PauseFor(++task->m_failedRuns)).count());
            TaskFailed(task, error.c_str());
        }
        break;
    }
}

}  // namespace Tamrovel::Sync
