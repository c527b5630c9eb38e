#include "uikit/UiWait.h"

#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <thread>

namespace Tamrovel::Ui {

namespace {
// Enough rounds for everything waiting; a source that keeps itself ready cannot hold the caller.
constexpr int kMaxDispatchRounds = 1000;

// GDK takes a window as shown once it is mapped, while the window manager may not have mapped the
// frame it put the window in yet: the server is asked too.
bool ShownByServer(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    return gdk && gdk_window_is_viewable(gdk) && ViewableOnServer(window);
}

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

bool ViewableOnServer(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk)
        return false;
    if (!GDK_IS_X11_WINDOW(gdk))
        return gdk_window_is_viewable(gdk);
    GdkDisplay* display = gdk_window_get_display(gdk);
    XWindowAttributes attributes{};
    gdk_x11_display_error_trap_push(display);
    const Status got = XGetWindowAttributes(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), &attributes);
    gdk_x11_display_error_trap_pop_ignored(display);
    return got != 0 && attributes.map_state == IsViewable;
}

bool WaitShownByServer(wxWindow* window, std::chrono::milliseconds limit)
{
    const wxWeakRef<wxWindow> alive(window);
    return PaintUntil([&] { return !alive || ShownByServer(alive); }, limit) && alive;
}

bool PaintOnScreen(wxWindow* window, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const wxWeakRef<wxWindow> alive(window);
    if (!WaitShownByServer(window, limit))
        return false;
    // The handler goes before this returns, or with the window. Kept by name: wx unbinds a
    // functor by the address it was bound from.
    bool painted = false;
    const auto note = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    window->Bind(wxEVT_PAINT, note);
    window->Refresh();
    window->Update();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    PaintUntil([&] { return !alive || painted; }, std::max(left, std::chrono::milliseconds(0)));
    if (alive)
        window->Unbind(wxEVT_PAINT, note);
    return alive && painted;
}

void DispatchPaintEvents()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

void ShowFrameNow(wxTopLevelWindow* window, std::chrono::milliseconds limit)
{
    GdkDisplay* display = gdk_display_get_default();
    window->Show();
    if (display)
        gdk_display_flush(display);
    const wxWeakRef<wxTopLevelWindow> alive(window);
    WaitWithEvents([&] { return !alive || gtk_widget_get_visible(alive->GetHandle()); }, limit);
    if (display)
        gdk_display_flush(display);
}

}  // namespace Tamrovel::Ui
