#include "EditorSteps.h"

#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/TablePropertyDlg.h"
#include "desktop/ChildProcess.h"
#include "htmlpane/LinkAddressDlg.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using namespace Tamrovel::Test;

namespace {

// Runs xdotool with the arguments while the windows take their events: the keys it sends are read
// as they come, with the keyboard map it sets for characters the keyboard lacks.
bool RunXdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Tamrovel::CChildProcess xdotool;
    int exitCode = -1;
    return xdotool.Start(argv) && xdotool.Wait(30s, exitCode, [] { PumpEvents(10ms); }) && exitCode == 0;
}

bool TypeKeys(const std::string& text)
{
    return RunXdotool({"type", "--delay", "40", "--", text});
}

bool MouseClick(const wxPoint& point)
{
    wxUIActionSimulator mouse;
    return mouse.MouseMove(point) && mouse.MouseClick();
}

std::string DesignText(CEditorView& view)
{
    std::string text;
    view.GetDesignPane().GetBrowserBodyInnerText(text);
    return text;
}

// Shows the next dialog of the type, lets drive() fill it in once it stands on the screen, and
// presses 确定; notes what it showed, and takes its picture (png, when not empty) before 确定.
template <typename Dialog>
ShownDialog AnswerShown(const std::function<void()>& open, const std::function<void(Dialog&)>& drive,
                        const std::filesystem::path& png)
{
    ShownDialog seen;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) -> int {
        auto* typed = dynamic_cast<Dialog*>(dialog);
        if (!typed)
            return wxID_CANCEL;
        dialog->CallAfter([&, typed] {
            seen.shown = PumpUntilShownOnScreen(typed, typed->GetSize());
            PumpEvents(500ms);
            for (wxWindow* child : typed->GetChildren())
                if (child->IsKindOf(wxCLASSINFO(wxStaticText)))
                    seen.labels.push_back(ShownText(child));
            seen.ampersands = ShownAmpersands(typed);
            drive(*typed);
            // With Alt held GTK underlines the labels' mnemonic letters.
            if (!png.empty() && RunXdotool({"keydown", "alt"})) {
                seen.shot = SaveWindowScreenshot(typed, png);
                RunXdotool({"keyup", "alt"});
            }
            if (typed->IsModal())
                Click(typed, wxID_OK);
        });
        return wxID_NONE;
    });
    open();
    return seen;
}

}  // namespace

bool FocusDesignPane(CEditorView& view)
{
    auto* top = static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&view));
    top->Raise();
    if (!PumpUntil([top] { return top->IsActive(); }, 10s))
        return false;
    const wxRect pane = view.GetDesignPane().GetWindow()->GetScreenRect();
    if (!MouseClick(wxPoint(pane.x + pane.width / 2, pane.y + pane.height - 20)))
        return false;
    wxWebView* web = view.GetDesignPane().GetWebView();
    if (!PumpUntil([web] { return wxWindow::FindFocus() == web; }, 10s))
        return false;
    PumpEvents(300ms);
    return true;
}

bool TypeInDesignPane(CEditorView& view, const std::string& text)
{
    // One character at a time, each typed again when it did not come: for a character the keyboard
    // lacks xdotool maps a spare key for a moment, and a key read after that moment brings nothing.
    std::string typed;
    for (size_t at = 0; at < text.size();) {
        size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        const std::string expected = typed + text.substr(at, next - at);
        bool came = false;
        for (int attempt = 0; attempt < 5 && !came; ++attempt)
            came = TypeKeys(text.substr(at, next - at)) &&
                   PumpUntil([&] { return DesignText(view).find(expected) != std::string::npos; }, 2s);
        if (!came)
            return false;
        typed = expected;
        at = next;
    }
    return true;
}

bool PressKeys(const std::string& keys)
{
    const bool pressed = RunXdotool({"key", "--clearmodifiers", keys});
    PumpEvents(200ms);
    return pressed;
}

bool ClickEditorTool(CEditorView& view, int toolId)
{
    for (int bar = 0; bar < 3; ++bar) {
        const wxRect tool = ToolScreenRect(view.GetToolBar(bar), toolId);
        if (tool.IsEmpty())
            continue;
        bool came = false;
        auto note = [&](wxCommandEvent& event) {
            came = came || event.GetId() == toolId;
            event.Skip();
        };
        view.Bind(wxEVT_TOOL, note);
        const bool clicked = MouseClick(wxPoint(tool.x + tool.width / 2, tool.y + tool.height / 2));
        // The command's handler runs in the click's event; a dialog it opens is answered there.
        const bool done = clicked && PumpUntil([&] { return came; }, 10s);
        view.Unbind(wxEVT_TOOL, note);
        PumpEvents(100ms);
        return done;
    }
    return false;
}

ShownDialog LinkSelectionToWebAddress(CEditorView& view, const std::string& url, const std::filesystem::path& png)
{
    using Tamrovel::Control::MFC::CLinkAddressDlg;
    return AnswerShown<CLinkAddressDlg>([&] { ClickEditorTool(view, CEditorView::ID_WEB_LINK); },
                                        [&](CLinkAddressDlg& dialog) {
                                            auto* line = static_cast<wxTextCtrl*>(
                                                dialog.FindWindow(CLinkAddressDlg::IDC_URL));
                                            PumpUntil([line] { return wxWindow::FindFocus() == line; }, 10s);
                                            // Over the preset "http://", as the teacher types it.
                                            PressKeys("ctrl+a");
                                            TypeKeys(url);
                                            PumpUntil([&] { return line->GetValue().utf8_string() == url; }, 10s);
                                        },
                                        png);
}

ShownDialog InsertTableFromDialog(CEditorView& view, const std::string& borderColour, const std::string& backColour,
                                  const std::filesystem::path& png)
{
    return AnswerShown<CTablePropertyDlg>(
        [&] { ClickEditorTool(view, CEditorView::ID_INSERT_TABLE); },
        [&](CTablePropertyDlg& dialog) {
            for (auto [id, colour] : {std::pair{int(CTablePropertyDlg::IDC_BORDER_COLOR), &borderColour},
                                      std::pair{int(CTablePropertyDlg::IDC_BACK_COLOR), &backColour}}) {
                if (colour->empty())
                    continue;
                auto* line = static_cast<wxTextCtrl*>(dialog.FindWindow(id));
                line->SetFocus();
                PumpUntil([line] { return wxWindow::FindFocus() == line; }, 10s);
                TypeKeys(*colour);
                PumpUntil([&] { return line->GetValue().utf8_string() == *colour; }, 10s);
            }
        },
        png);
}
