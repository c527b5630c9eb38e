#include "uikit/UiWait.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <thread>

namespace Tamrovel::Ui {

namespace {
// Enough rounds for everything waiting; a source that keeps itself ready cannot hold the caller.
constexpr int kMaxDispatchRounds = 1000;
}  // namespace

bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    if (done())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // One timer at the deadline wakes a quiet loop, so that the limit holds without a tick.
    bool expired = false;
    const auto ms = static_cast<guint>(std::clamp<long long>(limit.count(), 0, std::numeric_limits<guint>::max()));
    const guint timer = g_timeout_add(
        ms,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    bool ok = false;
    while (!(ok = done()) && !expired && std::chrono::steady_clock::now() < deadline)
        WaitForNextEvent();
    if (!expired)
        g_source_remove(timer);
    return ok;
}

void WaitWithEvents(const std::function<bool()>& done)
{
    while (!done())
        WaitForNextEvent();
}

void WaitForNextEvent()
{
    g_main_context_iteration(nullptr, TRUE);
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

void WakeUiThread()
{
    g_main_context_wakeup(nullptr);
}

void DispatchWaitingEvents()
{
    for (int i = 0; i < kMaxDispatchRounds && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

bool PaintUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_ptr<wxEventLoop> temporary;
    std::unique_ptr<wxEventLoopActivator> activator;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        temporary = std::make_unique<wxEventLoop>();
        activator = std::make_unique<wxEventLoopActivator>(temporary.get());
        loop = temporary.get();
    }
    // Yielding for paint events only cannot block on the loop (input would pass), so this short
    // wait for the first paint looks again every few milliseconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        loop->YieldFor(wxEVT_CATEGORY_UI);
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void DispatchPaintEvents()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace Tamrovel::Ui
