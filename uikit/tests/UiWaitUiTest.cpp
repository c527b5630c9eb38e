// The UI thread's waits on a real main loop: a quiet loop still ends at the limit, and a worker's
// wake-up or queued call ends a wait without any clock; a frame shown at once is mapped while the
// UI thread works.

#include "uikit/UiWait.h"

#include "promptkit/tests/support/DialogDriver.h"
#include "promptkit/tests/support/ScreenCapture.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

using namespace Tamrovel;
using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    return Test::RunUiTests(argc, argv);
}

namespace {

// Ends a wait that nothing else would end (a timer of the main loop), so that a broken wait fails
// its test instead of hanging until ctest gives up.
class CWatchdog {
public:
    CWatchdog() : m_source(g_timeout_add_seconds(30, &Fire, &m_fired)) {}
    ~CWatchdog()
    {
        if (!m_fired)
            g_source_remove(m_source);
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;
    bool Fired() const { return m_fired; }

private:
    static gboolean Fire(gpointer fired)
    {
        *static_cast<bool*>(fired) = true;
        return G_SOURCE_REMOVE;
    }

    bool m_fired = false;
    guint m_source;
};

}  // namespace

TEST(UiWait, AQuietLoopEndsTheWaitAtItsLimit)
{
    EXPECT_TRUE(Ui::WaitWithEvents([] { return true; }, 0ms));
    const CWatchdog watchdog;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Ui::WaitWithEvents([&] { return watchdog.Fired(); }, 50ms)) << "the limit did not end the wait";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms) << "the wait ended before its limit";
}

TEST(UiWait, AWorkersWakeUpEndsAWaitWithoutLimit)
{
    // The worker changes the condition once the wait has found it false, so only its wake-up can
    // end the wait from then on.
    std::atomic<bool> done{false};
    std::promise<void> looked;
    std::thread worker([&, waited = looked.get_future()] {
        waited.wait();
        done = true;
        Ui::WakeUiThread();
    });
    const CWatchdog watchdog;
    bool first = true;
    Ui::WaitWithEvents([&] {
        if (std::exchange(first, false)) {
            looked.set_value();
            return false;
        }
        return done.load() || watchdog.Fired();
    });
    worker.join();
    EXPECT_FALSE(watchdog.Fired()) << "the wake-up did not end the wait";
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

TEST(UiWait, AFrameShownNowIsMappedWhileTheUiThreadWorksOn)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ShowFrameNow", wxDefaultPosition, wxSize(320, 200));
    Ui::ShowFrameNow(frame, 2s);
    // From here the UI thread dispatches nothing, as while it opens a course: the display and the
    // window manager map the frame on their own. A frame whose showing still waits for the event
    // loop stays unmapped.
    EXPECT_TRUE(Tamrovel::Test::WaitViewableWithoutEvents(*frame, 10s))
        << "the frame was not mapped without the event loop";
    frame->Destroy();
    Ui::DispatchWaitingEvents();
}
