#include "DialogDriver.h"

#include "promptkit/ThreadStatusDlg.h"
#include "uikit/UiWait.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <thread>

namespace Tamrovel::Test {

namespace {

// Runs the tests from a timer of the application's main loop, as the programs' handlers run.
class CTestApp : public wxApp {
public:
    bool OnInit() override
    {
        // Library messages go to the test's output, never into a box that waits for a user. Set
        // here: the application's start puts its own message boxes in place of an earlier choice.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        m_start.StartOnce(1);
        return true;
    }
    // wxEntry returns what OnRun returns; OnExit's value is dropped, so the tests' result goes here.
    int OnRun() override
    {
        wxApp::OnRun();
        return m_result;
    }

private:
    wxTimer m_start;
    int m_result = 1;
};

}  // namespace

int RunUiTests(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new CTestApp);
    return wxEntry(argc, argv);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Ui::DispatchWaitingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool PumpUntilShownOnScreen(wxWindow* window, const wxSize& size, std::chrono::milliseconds limit)
{
    wxWindow* top = wxGetTopLevelParent(window);
    // GDK clears the withdrawn state when the X server reports the window mapped, which a window
    // manager does only after it has placed the window; its size settles once the toolkit knows
    // the frame the window manager drew around it.
    return top && PumpUntil(
                      [top, size] {
                          GdkWindow* gdk = top->GetHandle() ? gtk_widget_get_window(top->GetHandle()) : nullptr;
                          return gdk && !(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_WITHDRAWN) &&
                                 top->GetSize() == size;
                      },
                      limit);
}

void Click(wxWindow* dialog, int buttonId)
{
    wxWindow* button = wxWindow::FindWindowById(buttonId, dialog);
    ASSERT_NE(button, nullptr) << "button " << buttonId;
    wxCommandEvent click(wxEVT_BUTTON, buttonId);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

wxDialog* ShownJobBox(const std::string& title)
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<wxDialog*>(window);
        if (box && box->IsShown() && box->GetTitle().utf8_string() == title &&
            box->FindWindow(Dialog::MFC::CThreadStatusDlg::IDC_BUTTON_CANCEL))
            return box;
    }
    return nullptr;
}

CDialogHook::CDialogHook(int answer, std::function<int(wxDialog*)> other)
    : messageAnswer(answer),
      m_other(std::move(other))
{
    Register();
}

CDialogHook::~CDialogHook()
{
    Unregister();
}

int CDialogHook::Enter(wxDialog* dialog)
{
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box)
        return m_other ? m_other(dialog) : wxID_NONE;
    messages.push_back({box->GetMessage().utf8_string(), box->GetCaption().utf8_string(), box->GetMessageDialogStyle()});
    if (onMessage)
        onMessage();
    return messageAnswer;
}

}  // namespace Tamrovel::Test
