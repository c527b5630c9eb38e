/*
 * Base of the converter dialogs. While a subclass marks it busy around its work, its buttons are
 * disabled, its edits are read-only and closing is vetoed.
 */
#include "converters/windows/ConverterWindows.h"

#include "uikit/ProgramWindows.h"

#include <wx/button.h>
#include <wx/textctrl.h>

CConverterDialog::CConverterDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    Bind(wxEVT_CLOSE_WINDOW, &CConverterDialog::OnClose, this);
    // Disabling the focused button takes the focus away; the keyboard gets it back afterwards.
    Tamrovel::Ui::KeepFocusAcrossInsensitivity();
}

void CConverterDialog::SetBusy(bool busy)
{
    m_bBusy = busy;
    // Only direct children are walked; the converter dialogs create their controls with the dialog
    // itself as parent.
    for (wxWindow* child : GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child))
            button->Enable(!busy);
        else if (auto* edit = dynamic_cast<wxTextCtrl*>(child))
            edit->SetEditable(!busy);
    }
}

void CConverterDialog::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed still goes through; otherwise the busy dialog stays open and
    // the event stops here.
    if (m_bBusy && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}
