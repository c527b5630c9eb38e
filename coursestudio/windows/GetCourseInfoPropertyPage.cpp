/*
 * Builds the wizard's course-choice page and runs its server calls. OnInitDialog lays out the
 * search edit, list, info box and password edit, and keeps them disabled until LoadCourseList
 * fills m_courses. It cancels the wizard when loading is abandoned or the list comes back empty.
 * List lines map to courses through m_courses.GetDisplayOrder(), so every lookup goes
 * GetCourses()[GetDisplayOrder()[line]]. At Next, _OnPageNext checks the selection and password,
 * then CheckCoursePassword asks the server, and a course still on its initial password must pass
 * ChangeInitialPassword before m_courseInfo is set.
 */
#include "coursestudio/windows/GetCourseInfoPropertyPage.h"

#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/WizardPageColumn.h"
#include "uikit/WxText.h"
#include "coursestore/AppInfo.h"
#include "coursestore/CourseMgrClient.h"
#include "coursestore/SessionPrompt.h"
#include "foundation/Exception.h"
#include "promptkit/ShowStatusDlg.h"
#include "uikit/MessageBox.h"

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using Tamrovel::Ui::U8;

using namespace Tamrovel::Dialog::MFC;
namespace Text = CreateProjectText;

namespace {

// A status box over the main window while one server call runs.
class CStatusBox {
public:
    // The box shows as it is made and is destroyed with the object, so it covers exactly one pass
    // of a retry loop.
    CStatusBox(wxWindow* owner, const char* text)
    {
        m_status.Initialize(owner, RGB(212, 208, 200));
        m_status.ShowStatus(text);
    }
    ~CStatusBox() { m_status.DestroyWindow(); }
    // Callers hide the box before any message box, so the status window does not sit over the
    // question.
    void Hide() { m_status.ShowWindow(false); }

private:
    CShowStatusDlg m_status;
};

}  // namespace

CGetCourseInfoPropertyPage::CGetCourseInfoPropertyPage(CCreateProjectWizard& wizard)
    : CReusePropertyPage(IDD, "新建课程向导－选择课程"),
      m_wizard(wizard)
{
}

bool CGetCourseInfoPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    wxBoxSizer* sizer = StartWizardPage(page);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(page, wxID_ANY, U8("当前课程(&C)")), 0, wxBOTTOM, 4);
    m_pFind = new wxTextCtrl(page, IDC_FIND, wxString());
    left->Add(m_pFind, 0, wxEXPAND | wxBOTTOM, 4);
    m_pList = new wxListBox(page, IDC_LIST, wxDefaultPosition, page->FromDIP(wxSize(200, 180)));
    left->Add(m_pList, 1, wxEXPAND);
    columns->Add(left, 0, wxEXPAND | wxRIGHT, 10);
    auto* right = new wxStaticBoxSizer(wxVERTICAL, page, U8("课程信息"));
    m_pInfo = new wxTextCtrl(right->GetStaticBox(), IDC_INFO, wxString(), wxDefaultPosition,
                             page->FromDIP(wxSize(240, 120)), wxTE_MULTILINE | wxTE_READONLY);
    right->Add(m_pInfo, 1, wxEXPAND | wxALL, 4);
    right->Add(new wxStaticText(right->GetStaticBox(), wxID_ANY, U8("请您输入课程密码(&P)")), 0, wxALL, 4);
    m_pPassword = new wxTextCtrl(right->GetStaticBox(), IDC_PASSWORD, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_PASSWORD);
    right->Add(m_pPassword, 0, wxEXPAND | wxALL, 4);
    columns->Add(right, 1, wxEXPAND);
    sizer->Add(columns, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    // The controls stay disabled while the list loads, so the bound handlers cannot act on an
    // empty m_courses.
    m_pList->Enable(false);
    m_pInfo->Enable(false);
    m_pPassword->Enable(false);
    page->Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelectCourse(); }, IDC_LIST);
    page->Bind(
        wxEVT_TEXT, [this](wxCommandEvent&) { OnFindCourse(); }, IDC_FIND);

    // When the load is abandoned the wizard is cancelled, but OnInitDialog still reports success
    // for the page itself.
    if (!LoadCourseList()) {
        m_wizard.CancelWizard();
        return true;
    }
    if (m_courses.GetCourses().empty()) {
        Tamrovel::Ui::ShowMessage(&m_wizard, {Text::NoCourses, "错误", Tamrovel::MessageIcon::Warning});
        m_wizard.CancelWizard();
        return true;
    }
    for (int index : m_courses.GetDisplayOrder())
        m_pList->Append(U8(m_courses.GetCourses()[index].Name));
    m_pList->Enable(true);
    m_pInfo->Enable(true);
    m_pPassword->Enable(true);
    return true;
}

bool CGetCourseInfoPropertyPage::AskRetry(const std::string& text)
{
    return Tamrovel::Ui::ShowMessage(&m_wizard, {text, "错误", Tamrovel::MessageIcon::Error},
                                     Tamrovel::MessageButtons::RetryCancel) == Tamrovel::MessageAnswer::Retry;
}

bool CGetCourseInfoPropertyPage::LoadCourseList()
{
    const CAppInfo& settings = m_wizard.GetAppInfo();
    // The loop ends only when the list arrives (true) or the user answers Cancel (false); each
    // pass makes a fresh status box and client.
    for (;;) {
        CStatusBox status(wxTheApp->GetTopWindow(), Text::LoadingCourses);
        try {
            CCourseMgrClient client;
            client.SetServerURL(settings.GetServerURL());
            client.SetSettingsFile(settings.GetIniPath());
            // Only a Tamrovel::CException is caught below; any other exception leaves this method.
            m_courses.SetCourses(client.GetCourseList(settings.GetProvince(), settings.GetSchoolName()));
            return true;
        } catch (const Tamrovel::CException& failure) {
            status.Hide();
            if (!AskRetry(failure.what()))
                return false;
        }
    }
}

// The line must be a valid list line; the selection and the info text are set together so they
// always agree.
void CGetCourseInfoPropertyPage::ShowCourse(int line)
{
    m_pList->SetSelection(line);
    const CourseInfo& course = m_courses.GetCourses()[m_courses.GetDisplayOrder()[line]];
    m_pInfo->ChangeValue(U8(CCourseListLogic::CourseText(course)));
}

void CGetCourseInfoPropertyPage::OnSelectCourse()
{
    const int line = m_pList->GetSelection();
    if (line == wxNOT_FOUND)
        return;
    const CourseInfo& course = m_courses.GetCourses()[m_courses.GetDisplayOrder()[line]];
    // ChangeValue sends no text event, so copying the name into the search edit does not re-enter
    // OnFindCourse.
    m_pFind->ChangeValue(U8(course.Name));
    ShowCourse(line);
}

void CGetCourseInfoPropertyPage::OnFindCourse()
{
    const std::string text = m_pFind->GetValue().utf8_string();
    const int selected = m_pList->GetSelection();
    // Nothing is searched when the text already names the selected course, so typing that exact
    // name keeps the current line.
    if (selected != wxNOT_FOUND && m_courses.GetCourses()[m_courses.GetDisplayOrder()[selected]].Name == text)
        return;
    // A negative result means no match, and the selection and info text stay as they were.
    const int line = m_courses.FindCourse(text);
    if (line >= 0)
        ShowCourse(line);
}

// Returning false keeps the wizard on this page.
bool CGetCourseInfoPropertyPage::_OnPageNext()
{
    const int line = m_pList->GetSelection();
    if (line == wxNOT_FOUND) {
        Tamrovel::Ui::ShowMessage(GetWindow(), {Text::SelectCourse, "警告", Tamrovel::MessageIcon::Warning});
        return false;
    }
    const std::string password = m_pPassword->GetValue().utf8_string();
    if (password.empty()) {
        Tamrovel::Ui::ShowMessage(GetWindow(), {Text::EnterPassword, "警告", Tamrovel::MessageIcon::Warning});
        return false;
    }
    const CourseInfo& course = m_courses.GetCourses()[m_courses.GetDisplayOrder()[line]];
    if (!CheckCoursePassword(course, password))
        return false;
    // m_courseInfo changes only once the password is accepted, so GetCourseInfo keeps its earlier
    // value after a refused Next.
    m_courseInfo = course;
    return true;
}

// The course is taken by value, so whatever ChangeInitialPassword does through its reference lands
// on this copy, not on the list entry.
bool CGetCourseInfoPropertyPage::CheckCoursePassword(CourseInfo course, const std::string& password)
{
    for (;;) {
        CStatusBox status(wxTheApp->GetTopWindow(), Text::CheckingPassword);
        try {
            CCourseMgrClient client;
            client.SetServerURL(m_wizard.GetAppInfo().GetServerURL());
            client.SetSettingsFile(m_wizard.GetAppInfo().GetIniPath());
            int flags = 0;
            if (client.CheckPassword(course, password, &flags)) {
                // With the initial-password bit set, the page is accepted only if the password
                // change goes through.
                if (flags & CCourseMgrClient::FlagInitialPassword) {
                    status.Hide();
                    return ChangeInitialPassword(course);
                }
                return true;
            }
            // A wrong password is not retried: after the message, focus returns to the password
            // edit and Next fails.
            status.Hide();
            Tamrovel::Ui::ShowMessage(GetWindow(), {Text::WrongPassword, "提示", Tamrovel::MessageIcon::Warning});
            m_pPassword->SetFocus();
            return false;
        } catch (const Tamrovel::CException& failure) {
            status.Hide();
            if (!AskRetry(failure.what()))
                return false;
        }
    }
}

// The loop asks again after a refused change and ends only on success (true) or when the user
// cancels the prompt (false).
bool CGetCourseInfoPropertyPage::ChangeInitialPassword(CourseInfo& course)
{
    ISessionPrompt* prompt = m_wizard.GetPrompt();
    for (;;) {
        std::string oldPassword, newPassword;
        // Without a prompt there is no way to change the password, so Next fails.
        if (!prompt || !prompt->AskPasswordChange(Text::InitialPassword, oldPassword, newPassword))
            return false;
        CStatusBox status(wxTheApp->GetTopWindow(), Text::ChangingPassword);
        try {
            CCourseMgrClient client;
            client.SetServerURL(m_wizard.GetAppInfo().GetServerURL());
            client.SetSettingsFile(m_wizard.GetAppInfo().GetIniPath());
            const bool changed = client.EditPassword(course, oldPassword, newPassword);
            // The box is hidden before either outcome's message appears.
            status.Hide();
            if (changed) {
                Tamrovel::Ui::ShowMessage(GetWindow(),
                                          {Text::PasswordChanged, "提示", Tamrovel::MessageIcon::Information});
                return true;
            }
            // After a refused change the loop comes back to ask for the passwords again.
            Tamrovel::Ui::ShowMessage(GetWindow(), {Text::PasswordNotChanged, "提示", Tamrovel::MessageIcon::Error});
        } catch (const Tamrovel::CException& failure) {
            status.Hide();
            if (!AskRetry(failure.what()))
                return false;
        }
    }
}
