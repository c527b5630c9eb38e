#include "coursestudio/windows/DialogMessageBox.h"

#include <wx/msgdlg.h>
#include <wx/window.h>

void ShowDialogMessage(wxWindow* dialog, const DialogMessage& message)
{
    long style = wxOK;
    if (message.Kind == DialogMessage::Information)
        style |= wxICON_INFORMATION;
    else if (message.Kind == DialogMessage::Exclamation)
        style |= wxICON_EXCLAMATION;
    wxMessageBox(wxString::FromUTF8(message.Text), wxString::FromUTF8(message.Caption), style, dialog);
    if (message.FocusId != 0) {
        if (wxWindow* control = dialog->FindWindow(message.FocusId))
            control->SetFocus();
    }
}
