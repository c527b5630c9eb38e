/*
 * Builds the "修改密码" dialog: a prompt above a two-column grid of labels and three password edits,
 * with OK and Cancel below. Checking is left to CChangePasswordDlgLogic. On OK the three texts are
 * copied into the logic and its OnOK is asked for a message. A non-empty message is shown and the
 * dialog stays open; only an empty one ends it with wxID_OK.
 */
#include "coursestudio/windows/ChangePasswordDlg.h"

#include "coursestudio/windows/DialogMessageBox.h"
#include "coursestudio/windows/PasswordEdit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CChangePasswordDlg::CChangePasswordDlg(wxWindow* parent, const std::string& prompt)
    : wxDialog(parent, IDD, wxString::FromUTF8("修改密码"))
{
    // An empty prompt keeps whatever m_strPrompt the logic already holds.
    if (!prompt.empty())
        m_logic.m_strPrompt = prompt;
    m_pOld = new CPasswordEdit(this, CChangePasswordDlgLogic::IdOldPassword);
    m_pNew = new CPasswordEdit(this, CChangePasswordDlgLogic::IdNewPassword);
    m_pConfirm = new CPasswordEdit(this, CChangePasswordDlgLogic::IdConfirmPassword);
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    const std::pair<const char*, CPasswordEdit*> rows[] = {
        {"原密码(&O)", m_pOld}, {"新密码(&N)", m_pNew}, {"确认新密码(&C)", m_pConfirm}};
    for (const auto& [label, edit] : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(edit, 1, wxEXPAND);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The label is built after the prompt is replaced, so it shows the caller's text.
    column->Add(new wxStaticText(this, IDC_PROMPT, wxString::FromUTF8(m_logic.m_strPrompt)), 0, wxALL, 10);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    CentreOnParent();
    // This handler on wxID_OK takes over the OK button, so the dialog ends with wxID_OK only
    // through the EndModal in OnOK.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CChangePasswordDlg::OnOK()
{
    m_logic.m_strOldPassword = m_pOld->Text();
    m_logic.m_strNewPassword = m_pNew->Text();
    m_logic.m_strConfirmPassword = m_pConfirm->Text();
    if (const DialogMessage message = m_logic.OnOK()) {
        // Writes back whatever confirm text the logic left, so the edit matches it while the
        // message is shown.
        m_pConfirm->ChangeValue(wxString::FromUTF8(m_logic.m_strConfirmPassword));
        ShowDialogMessage(this, message);
        return;
    }
    EndModal(wxID_OK);
}
