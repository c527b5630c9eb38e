/*
 * Maps the VB-style button and icon flags onto Ui::CMessageBox, centres the box over its owner
 * when one is given, and maps the box's answer back to vbOK, vbCancel, vbYes or vbNo.
 */
#include "lecturecapture/windows/MsgBoxEx.h"

#include "uikit/MessageBox.h"

#include <wx/display.h>

namespace Tamrovel::Recorder {

namespace {

ScreenRect ToScreenRect(const wxRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

MessageButtons ButtonsOf(int buttons)
{
    // The low three bits pick the button set; any value other than vbOKCancel or vbYesNo, vbOKOnly
    // included, gives a single OK button.
    switch (buttons & 7) {
    case vbOKCancel:
        return MessageButtons::OkCancel;
    case vbYesNo:
        return MessageButtons::YesNo;
    default:
        return MessageButtons::Ok;
    }
}

MessageIcon IconOf(int buttons)
{
    // The bits under mask 0x70 pick the icon; no icon bits, or a value that matches none of the
    // four, give no icon.
    switch (buttons & 0x70) {
    case vbCritical:
        return MessageIcon::Error;
    case vbQuestion:
        return MessageIcon::Question;
    case vbExclamation:
        return MessageIcon::Warning;
    case vbInformation:
        return MessageIcon::Information;
    default:
        return MessageIcon::None;
    }
}

}  // namespace

int MsgBoxEx(wxWindow* owner, const std::string& prompt, int buttons, const std::string& title,
             const std::vector<std::string>& captions)
{
    Ui::CMessageBox box(owner, {prompt, title, IconOf(buttons)}, ButtonsOf(buttons));
    box.SetButtonTexts(captions);
    if (owner) {
        // Centred over the owner itself (a pane, the slide show), not over its top-level window.
        box.SetPlacement([owner](const wxSize& size) {
            // The owner's display, or display 0 when it lies on none; CentreOver gets the owner's
            // screen rectangle, the box's size and that display's geometry.
            const int index = wxDisplay::GetFromWindow(owner);
            const wxRect display = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
            const ScreenRect place = CMsgBoxExLogic::CentreOver(ToScreenRect(owner->GetScreenRect()), size.x, size.y,
                                                                ToScreenRect(display));
            return wxPoint(place.x, place.y);
        });
    }
    switch (box.Ask()) {
    case MessageAnswer::Yes:
        return vbYes;
    case MessageAnswer::No:
        return vbNo;
    case MessageAnswer::Ok:
        return vbOK;
    default:
        // Any other answer, such as closing the box, counts as No in a Yes/No box and as Cancel
        // otherwise, even for an OK-only box.
        return (buttons & 7) == vbYesNo ? vbNo : vbCancel;
    }
}

}  // namespace Tamrovel::Recorder
