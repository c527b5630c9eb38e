#include "coursestudio/windows/NodeTitleDlg.h"

#include "coursestudio/windows/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CNodeTitleDlg::CNodeTitleDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, U8("输入栏目标题"))
{
    auto* prompt = new wxStaticText(
        this, wxID_ANY,
        U8("请您输入栏目标题。如果想创建多个栏目，输入所有栏目的标题，并使用“，”分割，例如“第一章，第二章，第三章”(&T)"));
    prompt->Wrap(FromDIP(360));
    m_pEdit = new wxTextCtrl(this, IDC_TITLE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(prompt, 0, wxALL, FromDIP(10));
    column->Add(m_pEdit, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(column);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            m_strTitle = m_pEdit->GetValue().utf8_string();
            EndModal(wxID_OK);
        },
        wxID_OK);
}

int CNodeTitleDlg::ShowModal()
{
    m_pEdit->ChangeValue(U8(m_strTitle));
    // Once the entry is shown and focused: GTK drops a selection made before its focus arrived.
    CallAfter([this] {
        m_pEdit->SetFocus();
        CallAfter([this] {
            m_pEdit->SelectAll();
            m_pEdit->ShowPosition(0);
        });
    });
    CentreOnParent();
    return wxDialog::ShowModal();
}
