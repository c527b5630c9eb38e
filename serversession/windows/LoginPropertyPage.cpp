/*
 * Builds the login page's three labelled fields beside the side picture, fills them from the
 * sheet's optional parameters, and on Next checks them and logs in. The log-in shows a status
 * window, runs under m_runner and repeats while the user answers Retry. On success the fetched
 * course list is published as the sheet's "CourseVec" parameter. The Cancel binding made in
 * OnInitDialog and the m_bLoggingIn flag tie the wizard's Cancel to the attempt in progress.
 */
#include "serversession/windows/LoginPropertyPage.h"

#include "serversession/windows/ParamPropertySheet.h"
#include "serversession/windows/SidePicture.h"

#include "promptkit/ShowStatusDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/WxText.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

using Tamrovel::Ui::U8;

using namespace Tamrovel::Dialog::MFC;

CLoginPropertyPage::CLoginPropertyPage(CParamPropertySheet& sheet, const std::string& schoolName)
    : CReusePropertyPage(TemplateId, "向导－登录"),
      m_sheet(sheet),
      m_logic(schoolName)
{
}

bool CLoginPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    // The label and the edits are children of the static box, so its frame surrounds them.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, U8("登录"));
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, U8("请您输入用户名和密码，然后点击“下一步”")), 0, wxALL, 8);
    // Two columns (label, edit) with 6 px between rows and 8 px between columns; column 1 grows so
    // the edits widen with the page.
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    const struct {
        const char* label;
        int id;
        long style;
    } rows[] = {{"服务器地址", IDC_SERVER, 0}, {"用户名", IDC_USERNAME, 0}, {"密码", IDC_PASSWORD, wxTE_PASSWORD}};
    // Each row gives its edit the row's control id; Edit() finds the controls later by these ids
    // alone.
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, U8(row.label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(box->GetStaticBox(), row.id, wxString(), wxDefaultPosition, wxSize(260, -1), row.style),
                  1, wxEXPAND);
    }
    box->Add(grid, 0, wxEXPAND | wxALL, 8);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 1, wxEXPAND | wxALL, 10);
    page->SetSizer(WithSidePicture(page, column));

    // Esc and the window's close come as the Cancel button's click.
    m_sheet.Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event) {
            // Skip lets the sheet's own Cancel handling go on after the running attempt has been
            // asked to stop.
            m_runner.Cancel();
            event.Skip();
        },
        wxID_CANCEL);

    // A parameter that was never set yields nullptr and leaves the field empty; a set one must
    // point to a std::string. ChangeValue fills the field without sending a text-change event.
    if (const auto* server = static_cast<const std::string*>(m_sheet.GetParam("InitialServerURL")))
        Edit(IDC_SERVER)->ChangeValue(U8(*server));
    if (const auto* user = static_cast<const std::string*>(m_sheet.GetParam("InitialUserName")))
        Edit(IDC_USERNAME)->ChangeValue(U8(*user));
    return true;
}

wxTextCtrl* CLoginPropertyPage::Edit(int id) const
{
    // The search is limited to this page's window, so a control with the same id elsewhere is not
    // found.
    return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, GetWindow()));
}

bool CLoginPropertyPage::OnSetActive()
{
    return CReusePropertyPage::OnSetActive();
}

bool CLoginPropertyPage::_OnPageNext()
{
    // The values are read again on each Next; these members are what the wizard copies on Finish.
    m_strServer = Edit(IDC_SERVER)->GetValue().utf8_string();
    m_strUserName = Edit(IDC_USERNAME)->GetValue().utf8_string();
    m_strPassword = Edit(IDC_PASSWORD)->GetValue().utf8_string();
    // CheckFields yields the index of a missing field (0 server, 1 user name, 2 password) with its
    // message; the index picks the edit that gets the focus.
    if (const auto empty = CLoginPageLogic::CheckFields(m_strServer, m_strUserName, m_strPassword)) {
        Tamrovel::Ui::ShowMessage(GetWindow(), {empty->second, "提示", Tamrovel::MessageIcon::Warning});
        const int ids[] = {IDC_SERVER, IDC_USERNAME, IDC_PASSWORD};
        Edit(ids[empty->first])->SetFocus();
        return false;
    }
    if (!DoLogin(m_strServer, m_strUserName, m_strPassword))
        return false;
    // Nothing to choose: the teacher stays here to correct the entries and try again.
    if (m_logic.m_courses.empty()) {
        Tamrovel::Ui::ShowMessage(GetWindow(), {CLoginPageLogic::NoCoursesText, "错误", Tamrovel::MessageIcon::Warning});
        return false;
    }
    // The pointer refers to the logic's own vector, which lives as long as this page.
    m_sheet.SetParam("CourseVec", &m_logic.m_courses);
    return true;
}

// Returns true only after a successful attempt; a cancelled attempt returns false without any
// message.
bool CLoginPropertyPage::DoLogin(const std::string& server, const std::string& userName, const std::string& password)
{
    // Next pressed again while an attempt runs: that attempt answers.
    if (m_bLoggingIn)
        return false;
    for (;;) {
        // Each attempt gets a fresh status window, destroyed before any error box so the box is
        // not hidden behind it.
        CShowStatusDlg status(GetWindow());
        status.Initialize(GetWindow(), RGB(212, 208, 200));
        status.ShowStatus(CLoginPageLogic::StatusText);
        std::string error;
        bool loggedIn = false;
        // On a worker: the wizard stays painted, and its Cancel, Esc or close ends a stalled request.
        m_bLoggingIn = true;
        // The task writes loggedIn and error by reference; both are read only after Run has
        // returned.
        m_runner.Run([&](Tamrovel::CThreadTask&) {
            loggedIn = m_logic.DoLogin(server, userName, password, error);
            return true;
        });
        m_bLoggingIn = false;
        status.DestroyWindow();
        // Cancel is checked before the result, so an attempt cancelled by the wizard counts as
        // failed even if the server answered.
        if (m_runner.IsCancelRequested())
            return false;
        if (loggedIn)
            return true;
        const auto answer = Tamrovel::Ui::ShowMessage(GetWindow(), {error, "错误", Tamrovel::MessageIcon::Error},
                                                      Tamrovel::MessageButtons::RetryCancel);
        // Any answer but Retry, closing the box included, ends the loop.
        if (answer != Tamrovel::MessageAnswer::Retry)
            return false;
    }
}
