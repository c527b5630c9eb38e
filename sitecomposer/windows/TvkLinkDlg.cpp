/*
 * Builds the classroom link dialog and turns its fields into a link when OK is pressed. The text
 * boxes are found again by id through Text, so each id given to addRow must name a wxTextCtrl. The
 * guest box drives the account boxes through OnGuestClicked, and OnOK checks the fields and builds
 * m_strLink, closing the dialog only when both succeed.
 */
#include "sitecomposer/windows/TvkLinkDlg.h"

#include "foundation/Exception.h"
#include "uikit/MessageBox.h"
#include "uikit/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

CTvkLinkDlg::CTvkLinkDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, U8("翠岭课堂链接设置"))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, U8("请您输入翠岭课堂的网址、课程名、教师名和登录的用户名和密码。")), 0,
                wxALL, 10);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    const auto addRow = [&](const char* label, int id, long style) {
        grid->Add(new wxStaticText(this, wxID_ANY, U8(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(300, -1), style), 1, wxEXPAND);
    };
    addRow("网  址(&W)", IDC_SITE, 0);
    addRow("课程名(&C)", IDC_COURSE, 0);
    addRow("教师名(&T)", IDC_TEACHER, 0);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_pGuest = new wxCheckBox(this, IDC_GUEST, U8("以访客身份登录(&G)(推荐使用)"));
    column->Add(m_pGuest, 0, wxALL, 10);
    auto* account = new wxFlexGridSizer(2, 6, 8);
    account->AddGrowableCol(1);
    // addRow captures grid by reference, so repointing it sends the user-name and password rows
    // into the second grid.
    grid = account;
    addRow("用户名(&U)", IDC_USERNAME, 0);
    addRow("密  码(&P)", IDC_PASSWORD, wxTE_PASSWORD);
    column->Add(account, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    column->Add(new wxStaticText(this, wxID_ANY, U8("*注意：请勿填写教师帐号，以保护课程资源。")), 0, wxALL, 10);
    // "确定(&O)", the default button, which Enter in a box presses, and "取消(&C)".
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);

    m_pGuest->SetValue(true);
    // Called once by hand so the account boxes start disabled and empty, matching the ticked guest
    // box.
    OnGuestClicked();
    m_pGuest->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnGuestClicked(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

std::string CTvkLinkDlg::Text(int id) const
{
    return dynamic_cast<wxTextCtrl*>(FindWindow(id))->GetValue().utf8_string();
}

void CTvkLinkDlg::OnGuestClicked()
{
    const bool guest = m_pGuest->GetValue();
    for (int id : {IDC_USERNAME, IDC_PASSWORD}) {
        auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
        edit->Enable(!guest);
        // ChangeValue empties the box without sending a text-changed event, so with guest ticked
        // OnOK reads empty user name and password.
        if (guest)
            edit->ChangeValue(wxString());
    }
}

void CTvkLinkDlg::OnOK()
{
    const TvkLinkFields fields{Text(IDC_SITE),       Text(IDC_COURSE),   Text(IDC_TEACHER),
                               m_pGuest->GetValue(), Text(IDC_USERNAME), Text(IDC_PASSWORD)};
    Tamrovel::Message message = CheckTvkLinkFields(fields);
    if (!message) {
        // MakeTvkLink runs only when the check found nothing; its CRunException becomes an
        // information message instead of leaving the handler.
        try {
            m_strLink = MakeTvkLink(fields);
        } catch (const Tamrovel::CRunException& e) {
            message = {e.what(), "提示", Tamrovel::MessageIcon::Information};
        }
    }
    if (message) {
        Tamrovel::Ui::ShowMessage(this, message);
        return;
    }
    // Bound to wxID_OK without Skip, this handler takes the place of the default OK handling, so
    // any message above keeps the dialog open.
    EndModal(wxID_OK);
}
