/*
 * Drives the HTML editor's link and table dialogs the way a user would, through the real tool bars
 * and keyboard. AnswerShown installs a CDialogHook that picks out the wanted dialog type and
 * returns wxID_CANCEL for any other. For the wanted one it queues work with CallAfter and returns
 * wxID_NONE. The queued call waits until the dialog stands on the screen, records its static
 * labels and ampersand texts, and lets the caller's drive fill it in. It may save a picture with
 * Alt held, then clicks 确定. ClickEditorTool finds which of the editor's three tool bars draws the
 * button. The two public steps differ only in the button they click and how they fill the dialog.
 */
#include "EditorSteps.h"

#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/TablePropertyDlg.h"
#include "htmlpane/LinkAddressDlg.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using namespace Tamrovel::Test;

namespace {

// Shows the next dialog of the type, lets drive() fill it in once it stands on the screen, and
// presses 确定; notes what it showed, and takes its picture (png, when not empty) before 确定.
template <typename Dialog>
ShownDialog AnswerShown(const std::function<void()>& open, const std::function<void(Dialog&)>& drive,
                        const std::filesystem::path& png)
{
    // Captured by reference by the queued call, which fills it in.
    ShownDialog seen;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) -> int {
        // Only dialogs of the requested type are driven.
        auto* typed = dynamic_cast<Dialog*>(dialog);
        if (!typed)
            return wxID_CANCEL;
        // Deferred with CallAfter so it runs from the dialog's own event loop once the dialog is
        // up; typed is captured by value, everything else by reference.
        dialog->CallAfter([&, typed] {
            seen.shown = PumpUntilShownOnScreen(typed, typed->GetSize());
            // Waits another 500 ms after the dialog is on the screen before its labels are read
            // and its picture is taken.
            PumpEvents(500ms);
            // Only direct children that are wxStaticText count, in child order.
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
            // Clicks 确定 only while the dialog is still modal, so there is no second click if drive
            // already closed it.
            if (typed->IsModal())
                Click(typed, wxID_OK);
        });
        return wxID_NONE;
    });
    // open() clicks the tool button that shows the dialog; the hook lives only in this scope, so
    // only dialogs shown during open() are answered by it.
    open();
    return seen;
}

}  // namespace

bool ClickEditorTool(CEditorView& view, int toolId)
{
    // Bars 0 to 2 are tried in order; the first whose screen rectangle for the id is not empty
    // gets the click, and if no bar draws the button the result is false.
    for (int bar = 0; bar < 3; ++bar)
        if (!ToolScreenRect(view.GetToolBar(bar), toolId).IsEmpty())
            return ClickTool(view.GetToolBar(bar), toolId);
    return false;
}

ShownDialog LinkSelectionToWebAddress(CEditorView& view, const std::string& url, const std::filesystem::path& png)
{
    using Tamrovel::Control::MFC::CLinkAddressDlg;
    return AnswerShown<CLinkAddressDlg>([&] { ClickEditorTool(view, CEditorView::ID_WEB_LINK); },
                                        [&](CLinkAddressDlg& dialog) {
                                            // Assumes the control with id IDC_URL is a wxTextCtrl.
                                            auto* line = static_cast<wxTextCtrl*>(
                                                dialog.FindWindow(CLinkAddressDlg::IDC_URL));
                                            // Keys go to the focused window, so typing waits, for
                                            // up to 10 s, until the address line has the focus.
                                            PumpUntil([line] { return wxWindow::FindFocus() == line; }, 10s);
                                            // Over the preset "http://", as the teacher types it.
                                            PressKeys("ctrl+a");
                                            TypeKeys(url);
                                            // Waits until the line holds exactly url, which is
                                            // what is left once the selected preset has been typed
                                            // over.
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
            // Pairs each colour line's id with a pointer to the caller's string; an empty string
            // skips that line, leaving the dialog's own value.
            for (auto [id, colour] : {std::pair{int(CTablePropertyDlg::IDC_BORDER_COLOR), &borderColour},
                                      std::pair{int(CTablePropertyDlg::IDC_BACK_COLOR), &backColour}}) {
                if (colour->empty())
                    continue;
                auto* line = static_cast<wxTextCtrl*>(dialog.FindWindow(id));
                // Focus is moved explicitly, because typing only reaches the focused line.
                line->SetFocus();
                PumpUntil([line] { return wxWindow::FindFocus() == line; }, 10s);
                TypeKeys(*colour);
                // Waits for the line to hold exactly the typed colour before moving to the next
                // line or letting 确定 be pressed.
                PumpUntil([&] { return line->GetValue().utf8_string() == *colour; }, 10s);
            }
        },
        png);
}
