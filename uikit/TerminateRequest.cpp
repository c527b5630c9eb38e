#include "uikit/TerminateRequest.h"

#include "uikit/OpenDialogs.h"

#include <glib-unix.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <csignal>

namespace Tamrovel::Ui {

namespace {

struct TerminateState {
    std::function<void()> close;
    bool ending = false;
};

TerminateState& State()
{
    static TerminateState state;
    return state;
}

void Step();

// The next step once the cancelled dialog's caller has gone on, in whichever loop runs then.
void StepLater()
{
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer](wxTimerEvent&) {
        delete timer;
        Step();
    });
    timer->StartOnce(50);
}

// Ends the innermost dialog with Cancel; a message box runs GTK's own loop, which its Cancel
// response ends.
void CancelDialog(wxDialog* dialog)
{
    if (dialog->IsModal())
        dialog->EndModal(wxID_CANCEL);
    else if (GtkWidget* widget = dialog->GetHandle(); widget && GTK_IS_DIALOG(widget))
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
}

// The main loop dispatches from its top: no handler is under way that a wait of its own (a status
// box painting, a job's progress) lets events through, and the start is over.
bool AtTopOfMainLoop()
{
    wxEventLoopBase* main = wxTheApp ? wxTheApp->GetMainLoop() : nullptr;
    return main && main->IsRunning() && wxEventLoopBase::GetActive() == main && !main->IsYielding() &&
           g_main_depth() <= 1;
}

void Step()
{
    TerminateState& state = State();
    if (const auto& open = COpenDialogs::Get().Dialogs(); !open.empty()) {
        CancelDialog(open.back());
        StepLater();
        return;
    }
    if (!AtTopOfMainLoop()) {
        StepLater();
        return;
    }
    if (!state.close)
        return;
    // The close cannot wait for answers either (a failed save's message): what it opens is
    // answered Cancel too.
    wxTimer answering;
    answering.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        if (const auto& open = COpenDialogs::Get().Dialogs(); !open.empty())
            CancelDialog(open.back());
    });
    answering.Start(100);
    state.close();
    // The closed window goes, and the program with its last window, when wx next runs its idle
    // work: an idle program without a timer would not run it until the next input.
    wxWakeUpIdle();
}

// GLib's signal source runs this in whichever loop dispatches the UI thread's events then: the
// main loop idle without a timer, a dialog's or a message box's loop, a job's wait.
gboolean OnTerminate(gpointer)
{
    TerminateState& state = State();
    if (!state.ending) {
        state.ending = true;
        Step();
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void EndOnTerminate(std::function<void()> close)
{
    TerminateState& state = State();
    state.close = std::move(close);
    static bool installed = false;
    if (installed || !wxTheApp)
        return;
    installed = true;
    COpenDialogs::Get();
    // GLib's signal source wakes whichever loop runs the UI thread then, an idle one included.
    g_unix_signal_add(SIGTERM, OnTerminate, nullptr);
}

}  // namespace Tamrovel::Ui
