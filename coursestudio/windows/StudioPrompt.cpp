#include "coursestudio/windows/StudioPrompt.h"

#include "coursestudio/windows/ChangePasswordDlg.h"
#include "coursestudio/windows/VerifyPasswordDlg.h"
#include "coursestudio/windows/ViewHost.h"

#include "promptkit/QueryYesNoAllDlg.h"
#include "promptkit/ShowStatusDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/UiWait.h"

#include <chrono>
#include <optional>
#include <utility>

using namespace Tamrovel::Dialog::MFC;

namespace {

// Holds the heartbeat while a question is up (nothing before the main window exists).
class CQuestion {
public:
    explicit CQuestion(IViewHost* host)
    {
        if (host)
            m_pause.emplace(*host);
    }

private:
    std::optional<IViewHost::CCourseCheckPause> m_pause;
};

}  // namespace

CStudioPrompt::CStudioPrompt(HostFinder host, TemplateChooser chooseTemplate)
    : m_host(std::move(host)),
      m_chooseTemplate(std::move(chooseTemplate))
{
}

CStudioPrompt::~CStudioPrompt()
{
    CloseQuestions();
}

IViewHost* CStudioPrompt::Host() const
{
    return m_host ? m_host() : nullptr;
}

wxWindow* CStudioPrompt::Owner() const
{
    IViewHost* host = Host();
    return host ? host->OwnerWindow() : nullptr;
}

std::unique_ptr<Tamrovel::IProgress> CStudioPrompt::BeginStatus()
{
    auto box = std::make_unique<CShowStatusDlg>(Owner());
    box->Initialize(Owner(), RGB(212, 208, 200),
                    m_bStatusWait ? CShowStatusDlg::ScreenWait::UntilShown : CShowStatusDlg::ScreenWait::None);
    return box;
}

void CStudioPrompt::HoldStatus(int milliseconds)
{
    Tamrovel::Ui::PaintUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

Tamrovel::MessageAnswer CStudioPrompt::MessageBox(const std::string& text, const std::string& caption,
                                                  Tamrovel::MessageButtons buttons, Tamrovel::MessageIcon icon)
{
    CQuestion question(Host());
    return Tamrovel::Ui::ShowMessage(Owner(), {text, caption, icon}, buttons);
}

bool CStudioPrompt::AskPassword(const CourseInfo& course, std::string& password)
{
    CQuestion question(Host());
    CVerifyPasswordDlg dialog(Owner(), course.Name, course.TeacherName);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    password = dialog.m_strPassword;
    return true;
}

bool CStudioPrompt::AskPasswordChange(const std::string& prompt, std::string& oldPassword, std::string& newPassword)
{
    CQuestion question(Host());
    CChangePasswordDlg dialog(Owner(), prompt);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    oldPassword = dialog.Logic().m_strOldPassword;
    newPassword = dialog.Logic().m_strNewPassword;
    return true;
}

bool CStudioPrompt::ChooseTemplate(std::string& templateName)
{
    return m_chooseTemplate && m_chooseTemplate(templateName);
}

bool CStudioPrompt::AskYesNoAll(const std::string& question, bool& always)
{
    CQuestion pause(Host());
    CQueryYesNoAllDlg dialog(Owner());
    dialog.SetQuestion(question.c_str());
    const bool yes = dialog.DoModal() == IDOK;
    always = dialog.GetSelectAll() != 0;
    return yes;
}

void CStudioPrompt::ShowMessageBox(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon)
{
    CQuestion question(Host());
    Tamrovel::Ui::ShowMessage(Owner(), {text, caption, icon});
}

void CStudioPrompt::DispatchWhileWaiting()
{
    Tamrovel::Ui::DispatchWaitingEvents();
}
