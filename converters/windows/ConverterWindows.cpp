#include "converters/windows/ConverterWindows.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

void ShowConverterMessage(wxWindow* owner, const ConverterMessage& message)
{
    long style = wxOK;
    switch (message.Kind) {
    case ConverterMessage::Icon::Information:
        style |= wxICON_INFORMATION;
        break;
    case ConverterMessage::Icon::Warning:
        style |= wxICON_WARNING;
        break;
    case ConverterMessage::Icon::Error:
        style |= wxICON_ERROR;
        break;
    case ConverterMessage::Icon::None:
        break;
    }
    wxMessageBox(wxString::FromUTF8(message.Text), wxString::FromUTF8(message.Caption), style, owner);
}

CConverterDialog::CConverterDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    Bind(wxEVT_CLOSE_WINDOW, &CConverterDialog::OnClose, this);
}

void CConverterDialog::SetBusy(bool busy)
{
    m_bBusy = busy;
    // Disabling the focused button takes the focus away; the keyboard gets it back afterwards.
    if (busy)
        m_focused = FindFocus();
    for (wxWindow* child : GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child))
            button->Enable(!busy);
        else if (auto* edit = dynamic_cast<wxTextCtrl*>(child))
            edit->SetEditable(!busy);
    }
    if (!busy && m_focused && m_focused->GetParent() == this)
        m_focused->SetFocus();
}

void CConverterDialog::OnClose(wxCloseEvent& event)
{
    if (m_bBusy && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}
