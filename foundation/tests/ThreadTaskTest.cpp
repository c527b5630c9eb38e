/*
 * Drives CThreadTask with callbacks that have no window. Run blocks while the caller's thread
 * pumps the callback and sleeps in WaitForMessage until the worker ends; Start returns at once and
 * Wait joins later. The tests pin down the order of OnStart and OnEnd, that status comes from the
 * worker thread, and how a cancel, a false result, an exception and a cancel after SetDone map to
 * the final state. They also show that a wake-up taken during dispatch does not leave the runner
 * asleep.
 */
#include "foundation/ThreadTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Tamrovel;
using Tamrovel::Win32::MFC::CThreadCallBackBasic;

namespace {

// A callback without a window: it pumps nothing and records what it was told.
class RecordingCallBack : public CThreadCallBackBasic {
public:
    // Calls the base OnStart so its start work still happens; the last Run test relies on it
    // clearing an earlier cancel.
    void OnStart() override
    {
        CThreadCallBackBasic::OnStart();
        Record("start");
    }
    void OnEnd() override { Record("end"); }
    // Runs on the worker thread, hence the lock and the recorded thread id.
    void OnStatus(const std::string& text, int position) override
    {
        std::lock_guard lock(m_mutex);
        m_status.emplace_back(text, position);
        m_statusThread = std::this_thread::get_id();
    }
    bool PumpMessages() override
    {
        ++m_pumps;
        return CThreadCallBackBasic::PumpMessages();
    }
    void WaitForMessage() override
    {
        ++m_waits;
        CThreadCallBackBasic::WaitForMessage();
    }

    void Record(const std::string& what)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(what);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::pair<std::string, int>> m_status;
    std::thread::id m_statusThread;
    // Atomic because worker lambdas read these counters while the runner thread raises them.
    std::atomic<int> m_pumps{0};
    std::atomic<int> m_waits{0};
};

// Worker in the plain function form: the task arrives as the void pointer, shows a status, marks
// itself done and returns 0.
unsigned FinishingProc(void* param)
{
    auto* task = static_cast<CThreadTask*>(param);
    task->ShowStatus("正在导入");
    task->SetDone();
    return 0;
}

}  // namespace

TEST(ThreadTask, WorkerThatFinishesAtOnceRunsStartAndEndAndIsDone)
{
    RecordingCallBack cb;
    CThreadTask task;
    task.Run(&FinishingProc, &cb);
    EXPECT_EQ(cb.m_events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
    EXPECT_FALSE(task.IsRunning());
}

TEST(ThreadTask, ShowStatusReachesTheCallBackFromTheWorker)
{
    RecordingCallBack cb;
    CThreadTask task;
    task.Run(&FinishingProc, &cb);
    ASSERT_EQ(cb.m_status.size(), 1u);
    EXPECT_EQ(cb.m_status[0].first, "正在导入");
    // ShowStatus without a position passes -1.
    EXPECT_EQ(cb.m_status[0].second, -1);
    EXPECT_NE(cb.m_statusThread, std::this_thread::get_id());
}

TEST(ThreadTask, CancelDuringALongStepStopsTheWorkerBeforeOnEnd)
{
    RecordingCallBack cb;
    CThreadTask task;
    std::atomic<bool> inLongStep{false};
    // The user confirms a cancel from elsewhere while the runner sleeps between events.
    std::thread user([&] {
        // Waits until the worker is inside its step. A cancel made before the start could be
        // cleared by OnStart, and the worker would then spin forever.
        while (!inLongStep)
            std::this_thread::yield();
        cb.Cancel();
    });
    task.Run(
        [&](CThreadTask& t) {
            inLongStep = true;
            while (!t.IsCancelled())
                std::this_thread::yield();
            cb.Record("worker stopped");
            // Returning false alone means failure, yet the state ends as cancelled: a requested
            // cancel outranks the worker's result.
            return false;
        },
        &cb);
    user.join();
    EXPECT_EQ(cb.m_events, (std::vector<std::string>{"start", "worker stopped", "end"}));
    EXPECT_EQ(task.GetState(), CThreadTask::stateCancelled);
    EXPECT_TRUE(task.WasCancelRequested());
}

TEST(ThreadTask, TheRunnerSleepsUntilTheWorkersEndWakesIt)
{
    RecordingCallBack cb;
    CThreadTask task;
    task.Run(
        [&cb](CThreadTask&) {
            // The worker ends only after the runner has gone to sleep once, so the counts are
            // exact: one pump before the sleep, one after.
            while (cb.m_waits == 0)
                std::this_thread::yield();
            return true;
        },
        &cb);
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
    // One look before the sleep and one after the wake-up: no rounds on a clock.
    EXPECT_EQ(cb.m_waits, 1);
    EXPECT_EQ(cb.m_pumps, 2);
}

TEST(ThreadTask, AnEndWhoseWakeUpTheDispatchTookDoesNotHoldTheRunner)
{
    // As an event loop does, the runner's dispatch takes a wake-up that arrives while it runs.
    class CTakingCallBack : public CThreadCallBackBasic {
    public:
        void OnStatus(const std::string&, int) override {}
        bool PumpMessages() override
        {
            // The first dispatch blocks until the wake-up arrives and consumes it, as a real event
            // loop would; later pumps only report the cancel flag.
            if (pumps++ == 0) {
                std::unique_lock lock(mutex);
                woken.wait(lock, [this] { return isWoken; });
                isWoken = false;
            }
            return m_bCancel;
        }
        void WaitForMessage() override
        {
            std::unique_lock lock(mutex);
            // Ten seconds without a wake-up means the runner slept although the worker had already
            // ended.
            if (!woken.wait_for(lock, std::chrono::seconds(10), [this] { return isWoken; }))
                sleptPastTheEnd = true;
            isWoken = false;
        }
        void WakeUp() override
        {
            std::lock_guard lock(mutex);
            isWoken = true;
            woken.notify_all();
        }

        std::atomic<int> pumps{0};
        std::mutex mutex;
        std::condition_variable woken;
        bool isWoken = false;
        bool sleptPastTheEnd = false;
    } cb;
    CThreadTask task;
    // The worker ends during the runner's first dispatch.
    task.Run(
        [&cb](CThreadTask&) {
            // The worker waits until the first dispatch has begun, so its end and its wake-up both
            // fall inside that dispatch.
            while (cb.pumps == 0)
                std::this_thread::yield();
            return true;
        },
        &cb);
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
    // After the dispatch, the runner must see the end by itself instead of waiting for a wake-up
    // that was already used.
    EXPECT_FALSE(cb.sleptPastTheEnd);
}

TEST(ThreadTask, CancelAfterTheLastStepKeepsTheJobDone)
{
    RecordingCallBack cb;
    CThreadTask task;
    std::atomic<bool> cancelSeen{false};
    task.Run(
        [&](CThreadTask& t) {
            t.SetDone();
            cb.Cancel();  // the user confirms a cancel just as the job ends
            // Held until the runner has pumped twice; the cancel is visible to the worker, yet the
            // state stays done because SetDone came first.
            while (cb.m_pumps < 2)
                std::this_thread::yield();
            cancelSeen = t.IsCancelled();
            return true;
        },
        &cb);
    EXPECT_TRUE(cancelSeen);
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
}

TEST(ThreadTask, FailedWorkIsReportedAsFailed)
{
    RecordingCallBack cb;
    CThreadTask task;
    task.Run([](CThreadTask&) { return false; }, &cb);
    EXPECT_EQ(task.GetState(), CThreadTask::stateFailed);
}

TEST(ThreadTask, ExceptionOfTheWorkerIsRethrownAfterOnEnd)
{
    RecordingCallBack cb;
    CThreadTask task;
    // The worker's exception leaves Run only after OnEnd has run, and the state is failed.
    EXPECT_THROW(task.Run([](CThreadTask&) -> bool { throw std::runtime_error("broken"); }, &cb), std::runtime_error);
    EXPECT_EQ(cb.m_events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(task.GetState(), CThreadTask::stateFailed);
}

TEST(ThreadTask, OnStartClearsAnEarlierCancelSoTheTaskCanRunAgain)
{
    RecordingCallBack cb;
    // This cancel comes before Run and is gone after OnStart, so FinishingProc's SetDone decides
    // the state.
    cb.Cancel();
    CThreadTask task;
    task.Run(&FinishingProc, &cb);
    EXPECT_FALSE(cb.IsCancelRequested());
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
}

TEST(ThreadTask, AStartedJobRunsWhileTheCallerGoesOnAndWaitEndsIt)
{
    RecordingCallBack cb;
    CThreadTask task;
    std::atomic<bool> callerWentOn{false};
    task.Start(
        [&](CThreadTask& t) {
            // The worker waits for the caller, which could not happen if Start waited for it.
            while (!callerWentOn)
                std::this_thread::yield();
            t.ShowStatus("正在合成内容...");
            return true;
        },
        &cb);
    // Start has returned while the worker is still spinning, which the worker's wait on
    // callerWentOn proves.
    EXPECT_TRUE(task.IsRunning());
    callerWentOn = true;
    task.Wait();
    EXPECT_EQ(cb.m_events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(task.GetState(), CThreadTask::stateDone);
    ASSERT_EQ(cb.m_status.size(), 1u);
    // Started again after its end, and left to its destructor: each run is waited for.
    std::atomic<int> runs{0};
    // These runs have no callback. The second Start follows the first with no Wait between, and
    // both runs happen before the last Wait returns.
    task.Start([&](CThreadTask&) { return ++runs > 0; }, nullptr);
    task.Start([&](CThreadTask&) { return ++runs > 0; }, nullptr);
    task.Wait();
    EXPECT_EQ(runs, 2);
}
