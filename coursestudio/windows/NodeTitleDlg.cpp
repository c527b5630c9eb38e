#include "coursestudio/windows/NodeTitleDlg.h"

#include "uikit/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

using Tamrovel::Ui::U8;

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
    // The preset is selected once the entry has the focus of the shown dialog, so that the
    // teacher's typing replaces it.
    m_pEdit->Bind(wxEVT_SET_FOCUS, &CNodeTitleDlg::OnEditFocus, this);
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
    m_bSelectOnFocus = true;
    m_pEdit->SetFocus();
    CentreOnParent();
    return wxDialog::ShowModal();
}

void CNodeTitleDlg::OnEditFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!std::exchange(m_bSelectOnFocus, false))
        return;
    // After GTK's own handling of the focus. SelectAll leaves the caret at the start, so the start
    // shows; moving the caret there again (ShowPosition) would drop the selection.
    CallAfter([this] { m_pEdit->SelectAll(); });
}
