/*
 * Lays out the server-address dialog: a label, an edit holding the current address, and OK and
 * Cancel. On OK the edit's text goes to the logic. If the logic returns a message, the dialog
 * shows it and stays open; otherwise the dialog closes with wxID_OK.
 */
#include "coursestudio/windows/ServerAddressDlg.h"

#include "coursestudio/windows/DialogMessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CServerAddressDlg::CServerAddressDlg(wxWindow* parent, const std::string& serverURL)
    : wxDialog(parent, IDD, wxString::FromUTF8("设置服务器地址"))
{
    m_logic.m_strServerURL = serverURL;
    auto* label = new wxStaticText(this, wxID_ANY,
                                   wxString::FromUTF8("请您输入服务器地址，如有疑问，请向管理员咨询(&S)"));
    m_pEdit = new wxTextCtrl(this, CServerAddressDlgLogic::IdServerURL, wxString::FromUTF8(serverURL),
                             wxDefaultPosition, wxSize(360, -1));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(m_pEdit, 0, wxEXPAND | wxALL, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    CentreOnParent();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CServerAddressDlg::OnOK()
{
    // A non-empty message means the logic refused the address; m_strServerURL is only trusted once
    // no message comes back.
    if (const DialogMessage message = m_logic.OnOK(m_pEdit->GetValue().utf8_string())) {
        ShowDialogMessage(this, message);
        return;
    }
    // The edit is set to the address as the logic kept it, which may differ from what was typed;
    // ChangeValue sends no text event.
    m_pEdit->ChangeValue(wxString::FromUTF8(m_logic.m_strServerURL));
    EndModal(wxID_OK);
}
