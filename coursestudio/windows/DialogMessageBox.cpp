/*
 * Shows a check's message over the dialog, then moves the focus to the control it names, if that
 * control is found.
 */
#include "coursestudio/windows/DialogMessageBox.h"

#include "uikit/MessageBox.h"

#include <wx/window.h>

void ShowDialogMessage(wxWindow* dialog, const DialogMessage& message)
{
    Tamrovel::Ui::ShowMessage(dialog, message);
    if (message.FocusId != 0) {
        if (wxWindow* control = dialog->FindWindow(message.FocusId))
            control->SetFocus();
    }
}
