#pragma once
// Window tests of the dialogs: a wx application running its main loop around the tests, and a
// hook that answers or drives every modal dialog the code under test opens.

#include "foundation/tests/support/TempFolder.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Tamrovel::Test {

// Library messages (wxLog) are written to standard error.
int RunUiTests(int argc, char** argv);

// Lets events flow until done() holds; false when the limit passed first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Lets events flow until the window manager has placed and shown the window's top-level window
// and the toolkit gives it the size it was made with (its place is then final); false when the
// limit passed first.
bool PumpUntilShownOnScreen(wxWindow* window, const wxSize& size,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));

// The test kit's folder for a test that keeps only a path.
using Testing::MakeTempFolder;

// Sends a button's click as the user's click would.
void Click(wxWindow* dialog, int buttonId);

// The status box of a running job (CThreadStatusDlg) shown now with the title; null when none is.
wxDialog* ShownJobBox(const std::string& title);

// Answers every modal dialog while it lives. A message box (wxGenericMessageDialog or
// wxMessageDialog) is recorded and answered by messageAnswer without being shown; any other
// dialog goes to other, which answers with a result (or wxID_NONE to show it and drive it).
class CDialogHook : public wxModalDialogHook {
public:
    struct Message {
        std::string text;
        std::string caption;
        long style = 0;
    };

    explicit CDialogHook(int messageAnswer = wxID_OK, std::function<int(wxDialog*)> other = nullptr);
    ~CDialogHook() override;

    std::vector<Message> messages;
    int messageAnswer;
    // Runs before a message box is answered (on the UI thread).
    std::function<void()> onMessage;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_other;
};

}  // namespace Tamrovel::Test
