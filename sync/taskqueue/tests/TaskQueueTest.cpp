// The task queue driven by scripted works: plans as a table, then running, cancelling and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "sync/taskqueue/TaskQueue.h"

using namespace Tamrovel;
using namespace Tamrovel::Sync;
using namespace std::chrono_literals;

namespace {

// Everything the queue reports, in order, from whichever thread reported it.
class Recorder : public ITaskListener, public IJobView {
public:
    // Appends under the lock and notifies only after the guard is released, so woken waiters can
    // take the lock at once; WaitFor and WaitForCount check their condition again on each wakeup.
    void Add(const std::string& line)
    {
        {
            std::lock_guard guard(m_lock);
            m_log.push_back(line);
        }
        m_changed.notify_all();
    }
    // Returns a copy taken under the lock, so a test can scan it while worker threads keep adding
    // lines.
    std::vector<std::string> Log()
    {
        std::lock_guard guard(m_lock);
        return m_log;
    }
    int Count(const std::string& line)
    {
        std::lock_guard guard(m_lock);
        return static_cast<int>(std::count(m_log.begin(), m_log.end(), line));
    }
    // Waits (generously) until `line` has been recorded.
    bool WaitFor(const std::string& line)
    {
        std::unique_lock lock(m_lock);
        // The predicate form returns false only when 30 s pass with the line still missing, which
        // the tests turn into a failed ASSERT instead of a hang.
        return m_changed.wait_for(lock, 30s, [&] { return std::find(m_log.begin(), m_log.end(), line) != m_log.end(); });
    }

    bool WaitForCount(const std::string& line, long count)
    {
        std::unique_lock lock(m_lock);
        // At least `count`, not exactly: a test with two rounds waits for the second "all done" by
        // asking for two.
        return m_changed.wait_for(lock, 30s, [&] { return std::count(m_log.begin(), m_log.end(), line) >= count; });
    }

    void TaskStarted(QueuedTask* task) override { Add("start " + std::to_string(task->id)); }
    void TaskProgress(QueuedTask* task, long percent, long) override
    {
        Add("progress " + std::to_string(task->id) + " " + std::to_string(percent));
    }
    void TaskCompleted(QueuedTask* task) override { Add("done " + std::to_string(task->id)); }
    // The tests match these lines whole, so the task's text follows one space: a refusal reads
    // "failed 0 refused".
    void TaskFailed(QueuedTask* task, const char* text) override
    {
        Add("failed " + std::to_string(task->id) + " " + text);
    }
    void TaskCancelled(QueuedTask* task) override { Add("cancelled " + std::to_string(task->id)); }
    void TaskRetrying(QueuedTask* task, const char* text) override
    {
        Add("retrying " + std::to_string(task->id) + " " + text);
    }
    void OnStarting() override { Add("starting"); }
    void OnPlanning() override { Add("planning"); }
    void OnPlanned() override { Add("planned"); }
    void OnRunning() override { Add("running"); }
    void OnAllDone() override { Add("all done"); }
    // The prefix "job failed " tells a failure of the whole job from a failed task's "failed N
    // ...".
    void OnFailed(const char* text) override { Add(std::string("job failed ") + text); }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_log;
};

// A work whose runs follow a script, one letter a run (the last letter repeats):
// c completes, e reports an error, E reports an error and then completes, d completes twice,
// x throws, n returns without a result, w waits until cancelled and reports the cancellation,
// p pauses an hour unless cancelled first and reports how the pause ended, r refuses the work and
// then reports an error of its other steps.
class ScriptedWork : public TaskWork {
public:
    ScriptedWork(Recorder& recorder, long id, std::string script)
        : m_recorder(recorder),
          m_id(id),
          m_script(std::move(script))
    {
    }
    bool Run() override
    {
        // The index stops at the last letter: for "eec", runs one and two use 'e', and the third
        // and every later run use 'c'.
        const char step = m_script[std::min(m_runs, m_script.size() - 1)];
        // Counted before the step runs, so an 'x' that throws still moves the script on: "xnc"
        // throws, then returns without a result, then completes.
        ++m_runs;
        // Logged before any notification, so Runs() sees every run in order, even one that throws
        // or reports nothing.
        m_recorder.Add("run " + std::to_string(m_id));
        NotifyStart();
        // Each run reports 50 percent before its outcome, so every letter passes through the
        // queue's progress path.
        NotifyProgress(50, 1);
        switch (step) {
        case 'c':
            NotifyComplete();
            return true;
        // The plan case DoubleCompletionReportsOnce expects a single "done N" for both reports.
        case 'd':
            NotifyComplete();
            NotifyComplete();
            return true;
        // The queue is expected to treat this run as failed despite the completion:
        // ErrorThenCompleteInOneRunIsRetried runs the task twice.
        case 'E':
            NotifyError("half");
            NotifyComplete();
            return false;
        case 'x':
            throw CRunException("thrown");
        // The test of refusals expects the refusal's text ("failed 0 refused") and a single run,
        // so the error that follows is expected to change nothing.
        case 'r':
            NotifyRefused("refused");
            NotifyError("later");
            return false;
        // No outcome is reported at all; the false result alone is expected to make the queue run
        // the task again.
        case 'n':
            return false;
        case 'w':
            // Polls the cancel query that the queue sets before Run, so this run ends only through
            // Cancel or Stop.
            while (!IsCancelled())
                std::this_thread::sleep_for(1ms);
            NotifyCancel();
            return false;
        case 'p':
            // An hour-long pause: the test sees "pause cut N" only when the cancel query ended the
            // wait early.
            if (PauseUnlessCancelled(1h)) {
                m_recorder.Add("paused " + std::to_string(m_id));
                NotifyComplete();
                return true;
            }
            m_recorder.Add("pause cut " + std::to_string(m_id));
            NotifyCancel();
            return false;
        default:
            NotifyError("boom");
            return false;
        }
    }

private:
    Recorder& m_recorder;
    long m_id;
    std::string m_script;
    size_t m_runs = 0;
};

// `parent` is an index into the same plan, -1 for none; the tests read "run N" (the work's number)
// and "done N" (the queue's id) as the same number, so tasks have to be numbered in plan order
// from 0.
struct PlannedTask {
    long parent;
    long initialState;
    std::string script;
};

class ScriptedJob : public TaskQueue {
public:
    // The recorder is both the view and the listener, so job events and task events land in one
    // ordered log.
    ScriptedJob(Recorder& recorder, std::vector<PlannedTask> plan, long limit)
        : TaskQueue(&recorder, &recorder, 0, false),
          m_recorder(recorder),
          m_plan(std::move(plan))
    {
        parallelLimit = limit;
        // A first pause of 0 ms doubled stays 0 ms, so by the header's rule reruns and
        // redispatches follow at once.
        SetRetryPause(0ms, 2ms);
    }
    // Stops the dispatcher and workers while the derived parts the workers call into still exist,
    // as the header asks of derived jobs.
    ~ScriptedJob() override { Stop(); }
    int stoppedCalls = 0;
    // "run" throws a CRunException after every task was added, "other" a std::runtime_error; any
    // other value throws nothing.
    std::string planThrows;
    bool endThrows = false;

protected:
    void Plan() override
    {
        for (const auto& task : m_plan)
            AddTask(new ScriptedWork(m_recorder, nextPlanned++, task.script), task.parent, task.initialState);
        if (planThrows == "run")
            throw CRunException("no course");
        if (planThrows == "other")
            throw std::runtime_error("odd");
    }
    void OnStopped() override { ++stoppedCalls; }
    // Per the header, this exception reaches the view's OnFailed in place of OnAllDone.
    void OnAllDone() override
    {
        if (endThrows)
            throw CRunException("list not written");
    }

private:
    Recorder& m_recorder;
    std::vector<PlannedTask> m_plan;
    long nextPlanned = 0;
};

// rfind with position 0 is a prefix test: only "run N" lines, in log order.
std::vector<std::string> Runs(const std::vector<std::string>& log)
{
    std::vector<std::string> runs;
    for (const auto& line : log)
        if (line.rfind("run ", 0) == 0)
            runs.push_back(line);
    return runs;
}

long IndexOf(const std::vector<std::string>& log, const std::string& line)
{
    auto found = std::find(log.begin(), log.end(), line);
    return found == log.end() ? -1 : static_cast<long>(found - log.begin());
}

// For {a, b, a} and "a", the reverse search stops at the last element; rend() - found is 3, minus
// 1 gives index 2.
long LastIndexOf(const std::vector<std::string>& log, const std::string& line)
{
    auto found = std::find(log.rbegin(), log.rend(), line);
    return found == log.rend() ? -1 : static_cast<long>(log.rend() - found) - 1;
}

// Both places found in the log (-1: missing), the first before the second.
::testing::AssertionResult Before(long first, long second)
{
    // An AssertionResult, so a failed EXPECT_TRUE(Before(...)) prints both positions instead of
    // just "false".
    if (first < 0 || second < 0)
        return ::testing::AssertionFailure() << "missing from the log (at " << first << " and " << second << ")";
    if (first >= second)
        return ::testing::AssertionFailure() << "line " << first << " is not before line " << second;
    return ::testing::AssertionSuccess();
}

struct PlanCase {
    const char* name;
    long limit;
    std::vector<PlannedTask> plan;
    // With more than one worker, siblings may run in any order, so only limit 1 fixes the
    // sequence.
    std::vector<std::string> runOrder;  // checked with limit 1 only
};

class TaskQueuePlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TaskQueuePlans, RunsParentsFirstAndCompletesEachTaskOnce)
{
    const PlanCase& plan = GetParam();
    Recorder recorder;
    ScriptedJob job(recorder, plan.plan, plan.limit);
    job.Start();
    ASSERT_TRUE(recorder.WaitFor("all done"));
    job.Stop();
    auto log = recorder.Log();
    // The test expects OnStopped not to be called when Stop follows a job that finished; the tests
    // that stop a job still under way expect one call.
    EXPECT_EQ(job.stoppedCalls, 0);
    EXPECT_EQ(recorder.Count("all done"), 1);
    EXPECT_TRUE(Before(IndexOf(log, "running"), IndexOf(log, "all done")));
    for (size_t id = 0; id < plan.plan.size(); ++id) {
        const auto& task = plan.plan[id];
        const std::string done = "done " + std::to_string(id);
        if (task.initialState == StateCompleted) {
            EXPECT_EQ(recorder.Count("run " + std::to_string(id)), 0) << id;
            continue;
        }
        EXPECT_EQ(recorder.Count(done), 1) << id;
        if (task.parent >= 0 && plan.plan[task.parent].initialState != StateCompleted) {
            // The report of the parent's completion may trail its state, which lets the child go:
            // what holds is that the parent's last run began before the child's first.
            EXPECT_TRUE(Before(LastIndexOf(log, "run " + std::to_string(task.parent)),
                               IndexOf(log, "run " + std::to_string(id))))
                << id;
        }
    }
    if (plan.limit == 1) {
        EXPECT_EQ(Runs(log), plan.runOrder);
    }
}

// Each case is named after its `name`. With limit 1, ChildWaitsForLaterParent runs task 1 only
// after its parent 2: 0, 2, 1. FailedDispatchIsDispatchedAgain's five 'e' letters fill one
// dispatch (a run and four reruns) and its sixth run, in the next dispatch, completes.
INSTANTIATE_TEST_SUITE_P(
    Plans, TaskQueuePlans,
    ::testing::Values(
        PlanCase{"Empty", 1, {}, {}},
        PlanCase{"AscendingWithLimitOne", 1, {{-1, 0, "c"}, {-1, 0, "c"}, {-1, 0, "c"}}, {"run 0", "run 1", "run 2"}},
        PlanCase{"ChildWaitsForLaterParent", 1, {{-1, 0, "c"}, {2, 0, "c"}, {-1, 0, "c"}}, {"run 0", "run 2", "run 1"}},
        PlanCase{"CompletedFromStartNeverRuns", 1, {{-1, StateCompleted, "e"}, {0, 0, "c"}}, {"run 1"}},
        PlanCase{"RetriesUntilSuccess", 1, {{-1, 0, "eec"}, {0, 0, "c"}}, {"run 0", "run 0", "run 0", "run 1"}},
        PlanCase{"ErrorThenCompleteInOneRunIsRetried", 1, {{-1, 0, "Ec"}}, {"run 0", "run 0"}},
        PlanCase{"ThrowAndNoResultAreRetried", 1, {{-1, 0, "xnc"}}, {"run 0", "run 0", "run 0"}},
        PlanCase{"DoubleCompletionReportsOnce", 1, {{-1, 0, "d"}, {0, 0, "d"}}, {"run 0", "run 1"}},
        PlanCase{"FailedDispatchIsDispatchedAgain",
                 1,
                 {{-1, 0, "eeeeec"}},
                 {"run 0", "run 0", "run 0", "run 0", "run 0", "run 0"}},
        PlanCase{
            "TreeWithLimitFour",
            4,
            {{-1, 0, "c"}, {0, 0, "ec"}, {0, 0, "c"}, {1, 0, "c"}, {1, 0, "c"}, {2, 0, "eeec"}, {5, 0, "c"}, {-1, 0, "c"}},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal fails the task for good at once, with the refusal's text: no retry mends it. Its
// children go on as after a completed parent, and the job ends.
TEST(TaskQueue, ARefusedTaskFailsForGoodAndItsChildrenGoOn)
{
    Recorder recorder;
    ScriptedJob job(recorder, {{-1, 0, "r"}, {0, 0, "c"}, {1, 0, "c"}}, 1);
    job.Start();
    ASSERT_TRUE(recorder.WaitFor("all done"));
    EXPECT_EQ(job.GivenUpCount(), 1);
    job.Stop();
    // A single "run 0": the refusal is expected to bring neither a rerun nor a second dispatch.
    EXPECT_EQ(Runs(recorder.Log()), (std::vector<std::string>{"run 0", "run 1", "run 2"}));
    EXPECT_EQ(recorder.Count("failed 0 refused"), 1);
    EXPECT_EQ(recorder.Count("done 1"), 1);
    EXPECT_EQ(recorder.Count("done 2"), 1);
}

TEST(TaskQueue, FailureAfterRetriesIsReportedOnceAndNeverCompletes)
{
    Recorder recorder;
    ScriptedJob job(recorder, {{-1, 0, "e"}, {0, 0, "c"}}, 1);
    // No pause at all, so the two dispatches of the task follow each other quickly.
    job.SetRetryPause(0ms, 0ms);
    job.Start();
    ASSERT_TRUE(recorder.WaitFor("failed 0 boom"));
    // The failed task is dispatched again (fresh retries); its child never runs.
    while (recorder.Count("failed 0 boom") < 2)
        std::this_thread::sleep_for(1ms);
    job.Stop();
    auto log = recorder.Log();
    EXPECT_EQ(recorder.Count("done 0"), 0);
    EXPECT_EQ(recorder.Count("run 1"), 0);
    EXPECT_EQ(recorder.Count("all done"), 0);
    // Two dispatches of a run and four reruns each give ten runs; more may follow before Stop
    // takes effect.
    EXPECT_GE(recorder.Count("run 0"), 10);  // one run and four reruns per dispatch
    // Each rerun is announced with the reason, the first dispatch's before its failure.
    const auto failed = IndexOf(log, "failed 0 boom");
    for (int rerun = 1; rerun <= 4; ++rerun)
        EXPECT_TRUE(Before(IndexOf(log, "retrying 0 正在重试（第" + std::to_string(rerun) + "次）：boom"), failed))
            << rerun;
    // maxRetries is 4, so a fifth rerun notice is never expected.
    EXPECT_EQ(recorder.Count("retrying 0 正在重试（第5次）：boom"), 0);
    EXPECT_EQ(job.stoppedCalls, 1);
    // The test expects Stop to leave the queue without tasks.
    EXPECT_EQ(job.TaskCount(), 0);
}

TEST(TaskQueue, ParentRunAgainLetsChildFollow)
{
    Recorder recorder;
    ScriptedJob job(recorder, {{-1, 0, "w"}, {0, 0, "c"}}, 1);
    job.Start();
    ASSERT_TRUE(recorder.WaitFor("start 0"));
    // A running task cannot be run again; its child, not yet started, can still be cancelled.
    EXPECT_FALSE(job.CanRun(0));
    job.Run(0);  // running: nothing changes
    EXPECT_EQ(job.GetTask(0)->State(), StateRunning);
    EXPECT_TRUE(job.CanCancel(1));
    job.Cancel(0);
    ASSERT_TRUE(recorder.WaitFor("cancelled 0"));
    EXPECT_TRUE(job.CanRun(0));
    EXPECT_EQ(recorder.Count("run 1"), 0);
    // The script's last letter repeats, so let the rerun complete through a cancel-free work.
    delete job.GetTask(0)->work;
    job.GetTask(0)->work = new ScriptedWork(recorder, 0, "c");
    job.Run(0);
    ASSERT_TRUE(recorder.WaitFor("all done"));
    EXPECT_TRUE(Before(IndexOf(recorder.Log(), "done 0"), IndexOf(recorder.Log(), "run 1")));
    EXPECT_FALSE(job.CanCancel(0));
    job.Cancel(0);  // completed: nothing changes
    EXPECT_EQ(job.GetTask(0)->State(), StateCompleted);
}

TEST(TaskQueue, StopWhileRunningCancelsAndEndsWithoutAllDone)
{
    Recorder recorder;
    ScriptedJob job(recorder, {{-1, 0, "w"}, {-1, 0, "c"}, {0, 0, "c"}}, 1);
    job.Start();
    ASSERT_TRUE(recorder.WaitFor("start 0"));
    int pumps = 0;
    // The pump is handed to Stop only to exercise that path; its count is not checked.
    job.Stop([&] { ++pumps; });
    // Stop waits for every worker, so the cancellation is already in the log when it returns.
    EXPECT_EQ(recorder.Count("cancelled 0"), 1);
    EXPECT_EQ(recorder.Count("run 1"), 0);
    EXPECT_EQ(recorder.Count("all done"), 0);
    EXPECT_EQ(job.stoppedCalls, 1);
    EXPECT_FALSE(job.IsRunning());
}

// The pause is an hour: its end shows that the cancellation or the stop woke it.
TEST(TaskQueue, AWorksPauseEndsAtOnceWhenItsTaskIsCancelledOrTheJobStops)
{
    Recorder recorder;
    ScriptedJob job(recorder, {{-1, 0, "p"}, {-1, 0, "p"}}, 1);
    job.Start();
    ASSERT_TRUE(recorder.WaitFor("start 0"));
    // Cancelling task 0 must end its hour-long pause; then the single worker can take task 1.
    job.Cancel(0);
    ASSERT_TRUE(recorder.WaitFor("pause cut 0"));
    EXPECT_TRUE(recorder.WaitFor("cancelled 0"));
    ASSERT_TRUE(recorder.WaitFor("start 1"));
    // Stop, too, is expected to cut task 1's pause, or this call would wait an hour.
    job.Stop();
    EXPECT_EQ(recorder.Count("pause cut 1"), 1);
    EXPECT_EQ(recorder.Count("paused 0") + recorder.Count("paused 1"), 0);
}

TEST(TaskQueue, AJobWhoseEndFailsReportsTheFailureInsteadOfAllDone)
{
    Recorder recorder;
    ScriptedJob job(recorder, {{-1, 0, "c"}}, 1);
    job.endThrows = true;
    job.Start();
    ASSERT_TRUE(recorder.WaitFor("job failed list not written"));
    job.Stop();
    EXPECT_EQ(recorder.Count("all done"), 0);
    EXPECT_EQ(recorder.Count("done 0"), 1);
}

TEST(TaskQueue, IdsBeyondTheLastTaskChangeNothing)
{
    Recorder recorder;
    ScriptedJob job(recorder, {{-1, 0, "w"}}, 1);
    // Before Start no task exists, so every id is out of range and each call below is expected to
    // do nothing.
    EXPECT_FALSE(job.CanRun(0));
    EXPECT_FALSE(job.CanCancel(-1));
    job.Run(5);
    job.Cancel(-1);
    job.SetTaskItem(7, 1);
    job.Start();
    // After Start only task 0 exists; id 1 is already beyond the last task.
    EXPECT_FALSE(job.CanRun(1));
    EXPECT_FALSE(job.CanCancel(1));
    job.SetTaskItem(0, 9);
    EXPECT_EQ(job.GetTask(0)->listItem.load(), 9);
    job.Stop();
}

TEST(TaskQueue, PlanningFailureGoesToTheViewAndStartsNothing)
{
    for (const auto& [kind, text] :
         {std::pair{"run", "job failed no course"}, std::pair{"other", "job failed 发生异常！"}}) {
        Recorder recorder;
        ScriptedJob job(recorder, {{-1, 0, "c"}}, 1);
        job.planThrows = kind;
        job.Start();
        // Start is called without a waiter and is expected to return only after the plan and its
        // failure report.
        EXPECT_EQ(recorder.Count(text), 1) << kind;
        EXPECT_EQ(recorder.Count("running"), 0);
        EXPECT_FALSE(job.IsRunning());
        // The failed plan keeps the task it added, but nothing is dispatched.
        EXPECT_EQ(job.TaskCount(), 1);
        EXPECT_EQ(recorder.Count("run 0"), 0);
    }
}

// A plan that adds a task at a time until it is stopped.
class EndlessPlan : public TaskQueue {
public:
    explicit EndlessPlan(Recorder& recorder) : TaskQueue(&recorder, &recorder, 0, false), m_recorder(recorder) {}
    ~EndlessPlan() override { Stop(); }
    std::atomic<long> planned{0};
    std::atomic<bool> announced{false};

protected:
    void Plan() override
    {
        // Checks PlanStopped between steps, as the header asks of a long plan, so Stop can end it.
        while (!PlanStopped()) {
            AddTask(new ScriptedWork(m_recorder, planned++, "c"), -1, StateNotStarted);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Set from OnTaskAdded; the test expects it to stay false, because a stopped plan's tasks are
    // not announced.
    void OnTaskAdded(QueuedTask*) override { announced = true; }

private:
    Recorder& m_recorder;
};

TEST(TaskQueue, StopEndsAPlanUnderWayAndNothingOfItIsAnnouncedOrRun)
{
    Recorder recorder;
    EndlessPlan job(recorder);
    // Start blocks on the test's thread until the plan ends, so the Stop has to come from another
    // thread.
    std::thread stopper([&] {
        while (job.planned < 20)
            std::this_thread::sleep_for(1ms);
        job.Stop();
    });
    // Start plans on a worker of its own and returns once the plan has ended.
    job.Start();
    stopper.join();
    EXPECT_GE(job.planned, 20);
    EXPECT_FALSE(job.announced);
    EXPECT_EQ(recorder.Count("planning"), 1);
    EXPECT_EQ(recorder.Count("planned"), 0);
    EXPECT_EQ(recorder.Count("running"), 0);
    EXPECT_FALSE(job.IsRunning());
    // The tasks the stopped plan added are expected to be gone.
    EXPECT_EQ(job.TaskCount(), 0);
    EXPECT_EQ(recorder.Count("run 0"), 0);
}

TEST(TaskQueue, APlansTasksAreAnnouncedInOrderOnTheThreadThatStartedIt)
{
    struct Announcing : public ScriptedJob {
        using ScriptedJob::ScriptedJob;
        std::vector<std::pair<long, std::thread::id>> seen;
        void OnTaskAdded(QueuedTask* task) override { seen.emplace_back(task->id, std::this_thread::get_id()); }
    };
    Recorder recorder;
    Announcing job(recorder, {{-1, 0, "c"}, {0, 0, "c"}, {-1, 0, "c"}}, 1);
    // The plan throws after adding all three, so the announcement of a failed plan is tested too.
    job.planThrows = "run";
    job.Start();
    // A plan that failed keeps the tasks it added, announced before the failure is told.
    ASSERT_EQ(job.seen.size(), 3u);
    for (long id = 0; id < 3; ++id) {
        EXPECT_EQ(job.seen[static_cast<size_t>(id)].first, id);
        // Announced on the thread that called Start, not on the plan's worker.
        EXPECT_EQ(job.seen[static_cast<size_t>(id)].second, std::this_thread::get_id());
    }
    EXPECT_EQ(recorder.Count("job failed no course"), 1);
}

TEST(TaskQueue, LateTasksOfAWaitingJobRun)
{
    Recorder recorder;
    ScriptedJob job(recorder, {}, 2);
    // A waiting job is expected to go on after its empty plan instead of ending with "all done".
    job.keepWaiting = true;
    job.Start();
    job.AddTask(new ScriptedWork(recorder, 0, "c"), -1, StateNotStarted);
    // Task 1's parent is task 0, the late task added just before it.
    job.AddTask(new ScriptedWork(recorder, 1, "c"), 0, StateNotStarted);
    ASSERT_TRUE(recorder.WaitFor("done 1"));
    // A job that keeps waiting is expected never to report its end on its own.
    EXPECT_EQ(recorder.Count("all done"), 0);
    job.Stop();
    EXPECT_EQ(job.stoppedCalls, 1);
}

// Records on which threads the works ran and how many ran at once.
struct ThreadWatch {
    std::mutex lock;
    std::set<std::thread::id> threads;
    int running = 0;
    int mostAtOnce = 0;
};

class WatchedWork : public TaskWork {
public:
    explicit WatchedWork(ThreadWatch& watch) : m_watch(watch) {}
    bool Run() override
    {
        NotifyStart();
        {
            std::lock_guard guard(m_watch.lock);
            m_watch.threads.insert(std::this_thread::get_id());
            // `running` counts the works inside this section at once; `mostAtOnce` keeps its
            // highest value.
            m_watch.mostAtOnce = std::max(m_watch.mostAtOnce, ++m_watch.running);
        }
        // The sleep makes runs overlap, so the parallel limit is actually reached.
        std::this_thread::sleep_for(1ms);
        {
            std::lock_guard guard(m_watch.lock);
            --m_watch.running;
        }
        NotifyComplete();
        return true;
    }

private:
    ThreadWatch& m_watch;
};

class WatchedJob : public TaskQueue {
public:
    WatchedJob(Recorder& recorder, ThreadWatch& watch) : TaskQueue(&recorder, &recorder, 0, false), m_watch(watch) {}
    ~WatchedJob() override { Stop(); }

protected:
    void Plan() override
    {
        // Sixty short tasks against the default parallelLimit of 4, so each worker serves many of
        // them.
        for (int i = 0; i < 60; ++i)
            AddTask(new WatchedWork(m_watch), -1, StateNotStarted);
    }

private:
    ThreadWatch& m_watch;
};

TEST(TaskQueue, ManyTasksRunOnAtMostTheLimitOfThreadsAndAgainAfterARestart)
{
    Recorder recorder;
    ThreadWatch watch;
    WatchedJob job(recorder, watch);
    for (int round = 1; round <= 2; ++round) {
        job.Start();
        ASSERT_TRUE(recorder.WaitForCount("all done", round)) << round;
        job.Stop();
        std::lock_guard guard(watch.lock);
        // Each dispatch may start up to four pool threads of its own, so after two rounds up to
        // eight distinct thread ids are allowed.
        EXPECT_LE(watch.threads.size(), 4u * round) << round;
        EXPECT_LE(watch.mostAtOnce, 4) << round;
    }
    // One "done 59" over both rounds: the second round's tasks are expected to carry other ids.
    EXPECT_EQ(recorder.Count("done 59"), 1);
}

}  // namespace
