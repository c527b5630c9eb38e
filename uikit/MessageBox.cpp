#include "uikit/MessageBox.h"

#include <wx/msgdlg.h>

namespace Tamrovel::Ui {

long MessageStyle(MessageIcon icon, MessageButtons buttons)
{
    long style = 0;
    switch (icon) {
    case MessageIcon::None:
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
    case MessageButtons::RetryCancel:
        return style | wxOK | wxCANCEL;
    case MessageButtons::YesNo:
        return style | wxYES_NO;
    case MessageButtons::YesNoCancel:
        return style | wxYES_NO | wxCANCEL;
    }
    return style | wxOK;
}

MessageAnswer ShowMessage(wxWindow* owner, const Message& message, MessageButtons buttons)
{
    wxMessageDialog box(owner, wxString::FromUTF8(message.text), wxString::FromUTF8(message.caption),
                        MessageStyle(message.icon, buttons));
    if (buttons == MessageButtons::RetryCancel)
        box.SetOKCancelLabels(wxString::FromUTF8("重试(&R)"), wxString::FromUTF8("取消"));
    const int answer = box.ShowModal();
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    switch (answer) {
    case wxID_OK:
        return buttons == MessageButtons::RetryCancel ? MessageAnswer::Retry : MessageAnswer::Ok;
    case wxID_YES:
        return MessageAnswer::Yes;
    case wxID_NO:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Cancel;
    }
}

}  // namespace Tamrovel::Ui
