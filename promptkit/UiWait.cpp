/*
 * Two bounded waits for the UI thread. PaintUntil yields only UI-category events on the active
 * loop, or on a temporary loop it activates for the call, until done() holds or the deadline
 * passes. DispatchWaitingEvents drains GLib's default context and then the application's pending
 * events without blocking.
 */
#include "promptkit/UiWait.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <memory>
#include <thread>

namespace Tamrovel::Dialog::MFC {

namespace {
// Enough rounds for everything waiting; a source that keeps itself ready cannot hold the caller.
constexpr int kMaxDispatchRounds = 1000;
}  // namespace

bool PaintUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_ptr<wxEventLoop> temporary;
    std::unique_ptr<wxEventLoopActivator> activator;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // YieldFor needs a loop. The temporary one stays active only until activator is destroyed on
    // return.
    if (!loop) {
        temporary = std::make_unique<wxEventLoop>();
        activator = std::make_unique<wxEventLoopActivator>(temporary.get());
        loop = temporary.get();
    }
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        loop->YieldFor(wxEVT_CATEGORY_UI);
        // Skipping the sleep once the condition holds lets a met wait return at once.
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void DispatchWaitingEvents()
{
    // Non-blocking iterations stop at the first one that dispatches nothing, or after
    // kMaxDispatchRounds.
    for (int i = 0; i < kMaxDispatchRounds && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

}  // namespace Tamrovel::Dialog::MFC
