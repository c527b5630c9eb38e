// The UI thread's waits on a real main loop: a quiet loop still ends at the limit, and a worker's
// wake-up or queued call ends a wait without any clock.

#include "uikit/UiWait.h"

#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <atomic>
#include <thread>

using namespace Tamrovel;
using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    return Test::RunUiTests(argc, argv);
}

TEST(UiWait, AQuietLoopEndsTheWaitAtItsLimit)
{
    EXPECT_TRUE(Ui::WaitWithEvents([] { return true; }, 0ms));
    EXPECT_FALSE(Ui::WaitWithEvents([] { return false; }, 50ms));
}

TEST(UiWait, AWorkersWakeUpEndsAWaitWithoutLimit)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        done = true;
        Ui::WakeUiThread();
    });
    Ui::WaitWithEvents([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(done);
}

TEST(UiWait, ACallQueuedByAWorkerRunsOnTheUiThreadAndEndsTheWait)
{
    const auto uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    bool ran = false;
    std::thread worker([&] {
        wxTheApp->CallAfter([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    EXPECT_TRUE(Ui::WaitWithEvents([&] { return ran; }, 10s));
    worker.join();
    EXPECT_EQ(ranOn, uiThread);
}
