#include "uikit/TerminateRequest.h"

#include "uikit/OpenDialogs.h"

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
}

void OnTerminate(int)
{
    TerminateState& state = State();
    if (state.ending)
        return;
    state.ending = true;
    Step();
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
    wxTheApp->SetSignalHandler(SIGTERM, OnTerminate);
}

}  // namespace Tamrovel::Ui
