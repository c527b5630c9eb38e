#include "coursestudio/windows/StudioPrompt.h"

#include "coursestudio/windows/ChangePasswordDlg.h"
#include "coursestudio/windows/CourseStudioApp.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/VerifyPasswordDlg.h"

#include "promptkit/QueryYesNoAllDlg.h"
#include "promptkit/ShowStatusDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/UiWait.h"

#include <chrono>
#include <optional>

using namespace Tamrovel::Dialog::MFC;

namespace {

// Holds the heartbeat while a question is up (nothing before the main window exists).
class CQuestion {
public:
    explicit CQuestion(CCourseStudioApp& app)
    {
        if (CMainFrame* frame = app.GetMainFrame())
            m_pause.emplace(*frame);
    }

private:
    std::optional<CMainFrame::CCourseCheckPause> m_pause;
};

}  // namespace

CStudioPrompt::CStudioPrompt(CCourseStudioApp& app) : m_app(app) {}

CStudioPrompt::~CStudioPrompt()
{
    CloseQuestions();
}

wxWindow* CStudioPrompt::Owner() const
{
    return m_app.GetMainFrame();
}

std::unique_ptr<Tamrovel::IProgress> CStudioPrompt::BeginStatus()
{
    auto box = std::make_unique<CShowStatusDlg>(Owner());
    box->Initialize(Owner(), RGB(212, 208, 200));
    return box;
}

void CStudioPrompt::HoldStatus(int milliseconds)
{
    Tamrovel::Ui::PaintUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

Tamrovel::MessageAnswer CStudioPrompt::MessageBox(const std::string& text, const std::string& caption,
                                                  Tamrovel::MessageButtons buttons, Tamrovel::MessageIcon icon)
{
    CQuestion question(m_app);
    return Tamrovel::Ui::ShowMessage(Owner(), {text, caption, icon}, buttons);
}

bool CStudioPrompt::AskPassword(const CourseInfo& course, std::string& password)
{
    CQuestion question(m_app);
    CVerifyPasswordDlg dialog(Owner(), course.Name, course.TeacherName);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    password = dialog.m_strPassword;
    return true;
}

bool CStudioPrompt::AskPasswordChange(const std::string& prompt, std::string& oldPassword, std::string& newPassword)
{
    CQuestion question(m_app);
    CChangePasswordDlg dialog(Owner(), prompt);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    oldPassword = dialog.Logic().m_strOldPassword;
    newPassword = dialog.Logic().m_strNewPassword;
    return true;
}

bool CStudioPrompt::ChooseTemplate(std::string& templateName)
{
    // The template dialog comes with the template commands; until then the choice is cancelled.
    return m_app.ChooseTemplate(templateName);
}

bool CStudioPrompt::AskYesNoAll(const std::string& question, bool& always)
{
    CQuestion pause(m_app);
    CQueryYesNoAllDlg dialog(Owner());
    dialog.SetQuestion(question.c_str());
    const bool yes = dialog.DoModal() == IDOK;
    always = dialog.GetSelectAll() != 0;
    return yes;
}

void CStudioPrompt::ShowMessageBox(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon)
{
    CQuestion question(m_app);
    Tamrovel::Ui::ShowMessage(Owner(), {text, caption, icon});
}

void CStudioPrompt::DispatchWhileWaiting()
{
    Tamrovel::Ui::DispatchWaitingEvents();
}
