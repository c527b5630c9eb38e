#pragma once
// Window tests of the dialogs: a wx application running its main loop around the tests, and a
// hook that answers or drives every modal dialog the code under test opens.

#include "foundation/tests/support/TempFolder.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/toolbar.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxMenuItem;

namespace Tamrovel::Test {

// The suite's text locale as in a program, then the tests; library messages (wxLog) are written to
// standard error.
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

// Whether the keyboard focus of the window's top-level window, as GTK keeps it, is the window or a
// widget inside it: where the keys go while that window is active (wx's own record of the focus
// can name a window that has gone from sight).
bool HasKeyboardFocus(wxWindow* window);

// The title of the window's top-level window as the X server holds it for the window manager (the
// text of its title bar); "" when it has none.
std::string TitleOnScreen(wxWindow* window);

// Photographs the window's top-level window with the frame the window manager draws around it,
// its title bar among it; false when it cannot.
bool SaveFramedScreenshot(wxWindow* window, const std::filesystem::path& png);

// Where a tool of the tool bar is drawn, in screen coordinates; empty when it is not drawn.
wxRect ToolScreenRect(wxToolBar* bar, int toolId);

// Where the tool is as the pointer finds it, in screen coordinates: the points of the bar at which
// the bar reports the pointer on that tool (its enter events, which the X server's pointer drives),
// found by moving the pointer over the bar; apart from how the suite computes a tool's place
// (ToolScreenRect). Empty when no point of the bar is on the tool. The tool must be enabled.
wxRect ToolFoundByPointer(wxToolBar* bar, int toolId);

// Whether the desktop binds a key to the menu item, the key its menu shows beside the text.
bool MenuItemHasKey(const wxMenuItem& item);

// The status box of a running job (CThreadStatusDlg) shown now with the title; null when none is.
wxDialog* ShownJobBox(const std::string& title);

// The text a window's GTK widget shows: its own label, or that of the first label inside it (a
// stock button's). GTK shows a mnemonic underlined, without its "_".
std::string ShownText(wxWindow* window);
// The texts of every label GTK draws in the window (and in the windows and widgets inside it) that
// show an "&": a mnemonic drawn as written instead of as its underlined letter.
std::vector<std::string> ShownAmpersands(wxWindow* window);

// Answers the next message box (the suite's, or GTK's own) from the main loop as the user's click
// does: a few ticks after the box is drawn, notes the texts of its buttons, photographs it when png
// is given, and presses the button of the answer (wxID_OK, wxID_CANCEL, wxID_YES or wxID_NO). A
// box reaches the screen past a CDialogHook only when the hook's messageAnswer is wxID_NONE. The
// suite's box can also be left without a button: kEscapeKey presses Escape on the keyboard once the
// box is active, kCloseBox closes it as the window manager's close box does.
class CMessageBoxClicker {
public:
    static constexpr int kEscapeKey = -1000;
    static constexpr int kCloseBox = -1001;

    explicit CMessageBoxClicker(int answer, std::filesystem::path png = {});
    ~CMessageBoxClicker();
    CMessageBoxClicker(const CMessageBoxClicker&) = delete;
    CMessageBoxClicker& operator=(const CMessageBoxClicker&) = delete;

    bool Answered() const { return m_answered; }
    bool Shot() const { return m_shot; }
    // What the button of the wx id showed; "" when the box had none.
    std::string ButtonText(int id) const;
    // The size of the icon beside the box's text (empty when it showed none), the width of the
    // button of the wx id (0 when it had none) and the box's own width.
    wxSize IconSize() const { return m_iconSize; }
    int ButtonWidth(int id) const;
    int BoxWidth() const { return m_boxWidth; }
    // The wx id of the button Enter presses in a generic box (0: none).
    int DefaultButton() const { return m_defaultButton; }

private:
    static int Tick(void* self);
    void AnswerGenericBox(wxDialog& box);

    int m_answer;
    std::filesystem::path m_png;
    unsigned m_source = 0;
    int m_ticks = 0;
    bool m_answered = false;
    bool m_shot = false;
    std::vector<std::pair<int, std::string>> m_buttons;
    std::vector<std::pair<int, int>> m_buttonWidths;
    wxSize m_iconSize;
    int m_boxWidth = 0;
    int m_defaultButton = 0;
};

// Presses a key once a pop-up menu is drawn, as the user picks an item by its underlined letter
// (a right click's menu, whose handler returns only when it closes). onDrawn is first given where
// the menu is on the screen.
class CPopupMenuKey {
public:
    explicit CPopupMenuKey(char key, std::function<void(const wxRect& menu)> onDrawn = {});
    ~CPopupMenuKey();
    CPopupMenuKey(const CPopupMenuKey&) = delete;
    CPopupMenuKey& operator=(const CPopupMenuKey&) = delete;

    bool Pressed() const { return m_pressed; }

private:
    static int Tick(void* self);

    char m_key;
    std::function<void(const wxRect&)> m_onDrawn;
    unsigned m_source = 0;
    int m_ticks = 0;
    bool m_pressed = false;
};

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
    void Exit(wxDialog* dialog) override;

private:
    std::function<int(wxDialog*)> m_other;
    // The message boxes shown now: wx's generic box passes the hooks twice as it shows, once
    // before it makes its window and once as it shows it.
    std::vector<wxDialog*> m_shownBoxes;
};

// In a shown file dialog (wxFileDialog, GTK's own), chooses the file as a user does (a save dialog:
// its folder, and its name typed) and presses the dialog's accept button; false when the dialog did
// not take the file within ten seconds.
bool ChooseInFileDialog(wxDialog* dialog, const std::filesystem::path& file);

// What a file dialog (wxFileDialog, GTK's own) offers once it is drawn: its title, the folder it
// shows and, for a save dialog, the name in its name box; photographed into png when given.
struct FileDialogOffer {
    bool shown = false;
    std::string title;
    std::filesystem::path folder;
    std::string name;
    bool photographed = false;
};
FileDialogOffer ReadFileDialog(wxDialog* dialog, const std::filesystem::path& png = {});

}  // namespace Tamrovel::Test
