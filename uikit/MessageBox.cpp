/*
 * Builds the program's message boxes on wx's generic dialog. MessageStyle turns the icon and
 * button choice into style bits. The constructor adds centring and a No default, relabels
 * RetryCancel's buttons, and sends Escape and the close box of a Yes/No box to Cancel.
 * SetButtonTexts may then replace labels, and Ask shows the box modally and maps the id wx returns
 * back to a MessageAnswer using the stored button set. DoCentre uses the placement callback when
 * one was given; ShowMessage constructs a box and asks.
 */
#include "uikit/MessageBox.h"

#include <wx/stockitem.h>
#include <wx/toplevel.h>

namespace Tamrovel::Ui {

namespace {

// The box is owned by the owner's top-level window, so a control passed as the owner still centres
// the box over its whole window.
wxWindow* OwnerWindow(wxWindow* owner)
{
    return owner ? wxGetTopLevelParent(owner) : nullptr;
}

long BoxStyle(const Message& message, MessageButtons buttons)
{
    const long style = MessageStyle(message.icon, buttons) | wxCENTRE;
    // wxNO_DEFAULT is added only when there is a No button; for Ok or OkCancel the noByDefault
    // wish is dropped.
    return message.noByDefault && (style & wxNO) ? style | wxNO_DEFAULT : style;
}

}  // namespace

long MessageStyle(MessageIcon icon, MessageButtons buttons)
{
    long style = 0;
    switch (icon) {
    case MessageIcon::None:
        // No icon bit, no icon (wxICON_NONE is what the box cannot draw).
        break;
    case MessageIcon::Information:
        style = wxICON_INFORMATION;
        break;
    case MessageIcon::Warning:
        style = wxICON_EXCLAMATION;
        break;
    case MessageIcon::Error:
        style = wxICON_ERROR;
        break;
    case MessageIcon::Question:
        style = wxICON_QUESTION;
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        return style | wxOK;
    case MessageButtons::OkCancel:
    // RetryCancel reuses OK and Cancel; the constructor relabels OK as 重试, and Ask turns wxID_OK
    // back into Retry.
    case MessageButtons::RetryCancel:
        return style | wxOK | wxCANCEL;
    case MessageButtons::YesNo:
        return style | wxYES_NO;
    case MessageButtons::YesNoCancel:
        return style | wxYES_NO | wxCANCEL;
    }
    // Reached only for a buttons value outside the cases above; such a box gets a plain OK.
    return style | wxOK;
}

CMessageBox::CMessageBox(wxWindow* owner, const Message& message, MessageButtons buttons)
    : wxGenericMessageDialog(OwnerWindow(owner), wxString::FromUTF8(message.text), wxString::FromUTF8(message.caption),
                             BoxStyle(message, buttons)),
      m_buttons(buttons)
{
    if (buttons == MessageButtons::RetryCancel)
        SetOKCancelLabels(wxString::FromUTF8("重试(&R)"), wxString::FromUTF8("取消(&C)"));
    if (buttons == MessageButtons::YesNo) {
        // wx takes Escape and the close box of a box without Cancel as its first button, Yes: a
        // question closed without an answer must never be taken as agreement.
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_ESCAPE)
                EndModal(wxID_CANCEL);
            else
                event.Skip();
        });
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(wxID_CANCEL); });
    }
}

void CMessageBox::SetButtonTexts(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return;
    // A button without a text of the caller's keeps its own, its key included ("是(&Y)").
    auto text = [&](size_t i, int id) {
        // For RetryCancel the OK button's own text is the 重试 label set by the constructor, not the
        // stock OK.
        const bool retry = id == wxID_OK && m_buttons == MessageButtons::RetryCancel;
        const wxString own = retry ? GetOKLabel() : wxGetStockLabel(id);
        // Example: YesNo with texts {"", "不"} keeps Yes's stock label and makes No read 不; a third
        // text would be ignored.
        return i < texts.size() && !texts[i].empty() ? wxString::FromUTF8(texts[i]) : own;
    };
    switch (m_buttons) {
    case MessageButtons::Ok:
        SetOKLabel(text(0, wxID_OK));
        break;
    case MessageButtons::OkCancel:
    case MessageButtons::RetryCancel:
        SetOKCancelLabels(text(0, wxID_OK), text(1, wxID_CANCEL));
        break;
    case MessageButtons::YesNo:
        SetYesNoLabels(text(0, wxID_YES), text(1, wxID_NO));
        break;
    case MessageButtons::YesNoCancel:
        SetYesNoCancelLabels(text(0, wxID_YES), text(1, wxID_NO), text(2, wxID_CANCEL));
        break;
    }
}

MessageAnswer CMessageBox::Ask()
{
    const int answer = ShowModal();
    // An OK-only box answers Ok even when Escape or the close box returned some other id.
    if (m_buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    switch (answer) {
    case wxID_OK:
        return m_buttons == MessageButtons::RetryCancel ? MessageAnswer::Retry : MessageAnswer::Ok;
    case wxID_YES:
        return MessageAnswer::Yes;
    case wxID_NO:
        return MessageAnswer::No;
    default:
        // wxID_CANCEL and any other id land here, including the wxID_CANCEL that the constructor's
        // handlers give a Yes/No box closed without an answer.
        return MessageAnswer::Cancel;
    }
}

void CMessageBox::DoCentre(int direction)
{
    // wx calls DoCentre for wxCENTRE as the box shows; with a placement set, the box moves to the
    // point computed from its current size instead.
    if (m_place)
        Move(m_place(GetSize()));
    else
        wxGenericMessageDialog::DoCentre(direction);
}

MessageAnswer ShowMessage(wxWindow* owner, const Message& message, MessageButtons buttons)
{
    CMessageBox box(owner, message, buttons);
    return box.Ask();
}

}  // namespace Tamrovel::Ui
