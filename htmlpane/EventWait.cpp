#include "htmlpane/EventWait.h"

#include <glib.h>
#include <wx/app.h>

namespace Tamrovel::Control::MFC {

namespace {
// How often a wait looks at its condition when no event arrives.
constexpr guint kWaitTickMs = 10;
}  // namespace

bool WaitWithEvents(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A tick source so that a quiet main loop still wakes to look at the clock.
    const guint tick = g_timeout_add(kWaitTickMs, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = done();
    while (!ok && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        ok = done();
    }
    g_source_remove(tick);
    return ok;
}

}  // namespace Tamrovel::Control::MFC
