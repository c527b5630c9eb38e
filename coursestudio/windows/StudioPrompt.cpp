/*
 * Answers the course session's questions with dialogs over the window the host finder gives at
 * each call, so each dialog has no owner while no frame exists. Every question except the template
 * choice builds a CQuestion on its stack, which first brings up any deferred status boxes and then
 * keeps a course-check pause on the host until the dialog returns. BeginStatus makes a status box
 * at once, or, inside a CNoStatusWait, a CDeferredStatus that lists itself in m_deferredStatus and
 * makes its box only when ShowDeferredStatus runs.
 */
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
#include <vector>

using namespace Tamrovel::Dialog::MFC;

// Holds the heartbeat while a question is up (nothing before the main window exists); the status
// box of the start that the question stands over comes up first.
class CStudioPrompt::CQuestion {
public:
    explicit CQuestion(CStudioPrompt& prompt)
    {
        prompt.ShowDeferredStatus();
        // The pause lives as long as this object, so it covers the whole modal dialog; with no
        // host nothing is paused.
        if (IViewHost* host = prompt.Host())
            m_pause.emplace(*host);
    }

private:
    std::optional<IViewHost::CCourseCheckPause> m_pause;
};

// A status of the start: it keeps its text, and its box is made with that text only when asked to
// show (ShowDeferredStatus).
class CStudioPrompt::CDeferredStatus : public Tamrovel::IProgress {
public:
    // Each deferred status keeps a reference to the prompt, so the prompt must outlive it; the
    // destructor takes it off the list so ShowDeferredStatus never reaches a destroyed status.
    explicit CDeferredStatus(CStudioPrompt& prompt) : m_prompt(prompt) { m_prompt.m_deferredStatus.push_back(this); }
    ~CDeferredStatus() override { std::erase(m_prompt.m_deferredStatus, this); }
    CDeferredStatus(const CDeferredStatus&) = delete;
    CDeferredStatus& operator=(const CDeferredStatus&) = delete;

    void OnStatus(const std::string& text, int position) override
    {
        // Empty texts are dropped, so a later Show still puts up the last text that said
        // something.
        if (text.empty())
            return;
        m_text = text;
        if (m_pBox)
            m_pBox->OnStatus(text, position);
    }
    void Show()
    {
        // Show may be called by many questions in a row; once the box exists, later calls change
        // nothing.
        if (m_pBox)
            return;
        m_pBox = m_prompt.MakeStatusBox();
        // Only the text is kept, not the step's position, so the new box starts from its text
        // alone.
        m_pBox->OnStatus(m_text, -1);
    }

private:
    CStudioPrompt& m_prompt;
    std::string m_text;
    std::unique_ptr<Tamrovel::IProgress> m_pBox;
};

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
    // An empty finder counts as no host, which leaves Owner null.
    return m_host ? m_host() : nullptr;
}

wxWindow* CStudioPrompt::Owner() const
{
    IViewHost* host = Host();
    return host ? host->OwnerWindow() : nullptr;
}

std::unique_ptr<Tamrovel::IProgress> CStudioPrompt::BeginStatus()
{
    // Waiting is on unless a CNoStatusWait is alive, and then the box is made at once.
    if (!m_bStatusWait)
        return std::make_unique<CDeferredStatus>(*this);
    return MakeStatusBox();
}

void CStudioPrompt::ShowDeferredStatus()
{
    // The boxes come up in the order their steps began, the latest on top.
    const std::vector<CDeferredStatus*> waiting = m_deferredStatus;
    for (CDeferredStatus* status : waiting)
        status->Show();
}

std::unique_ptr<Tamrovel::IProgress> CStudioPrompt::MakeStatusBox() const
{
    auto box = std::make_unique<CShowStatusDlg>(Owner());
    // A box made inside a CNoStatusWait does not wait for the screen; outside one it waits until
    // it is shown.
    box->Initialize(Owner(), RGB(212, 208, 200),
                    m_bStatusWait ? CShowStatusDlg::ScreenWait::UntilShown : CShowStatusDlg::ScreenWait::None);
    return box;
}

void CStudioPrompt::HoldStatus(int milliseconds)
{
    ShowDeferredStatus();
    // The condition is never true, so the loop paints for the whole time: HoldStatus(500) keeps
    // the boxes painted for half a second.
    Tamrovel::Ui::PaintUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

Tamrovel::MessageAnswer CStudioPrompt::MessageBox(const std::string& text, const std::string& caption,
                                                  Tamrovel::MessageButtons buttons, Tamrovel::MessageIcon icon)
{
    CQuestion question(*this);
    return Tamrovel::Ui::ShowMessage(Owner(), {text, caption, icon}, buttons);
}

bool CStudioPrompt::AskPassword(const CourseInfo& course, std::string& password)
{
    CQuestion question(*this);
    CVerifyPasswordDlg dialog(Owner(), course.Name, course.TeacherName);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    password = dialog.m_strPassword;
    return true;
}

bool CStudioPrompt::AskPasswordChange(const std::string& prompt, std::string& oldPassword, std::string& newPassword)
{
    CQuestion question(*this);
    CChangePasswordDlg dialog(Owner(), prompt);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    oldPassword = dialog.Logic().m_strOldPassword;
    newPassword = dialog.Logic().m_strNewPassword;
    return true;
}

bool CStudioPrompt::ChooseTemplate(std::string& templateName)
{
    ShowDeferredStatus();
    // An empty chooser answers false; no pause is held here, unlike the other questions.
    return m_chooseTemplate && m_chooseTemplate(templateName);
}

bool CStudioPrompt::AskYesNoAll(const std::string& question, bool& always)
{
    CQuestion pause(*this);
    CQueryYesNoAllDlg dialog(Owner());
    dialog.SetQuestion(question.c_str());
    // The select-all box is read whatever the answer, so a No with the box ticked still sets
    // always to true.
    const bool yes = dialog.DoModal() == IDOK;
    always = dialog.GetSelectAll() != 0;
    return yes;
}

void CStudioPrompt::ShowMessageBox(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon)
{
    CQuestion question(*this);
    Tamrovel::Ui::ShowMessage(Owner(), {text, caption, icon});
}

void CStudioPrompt::DispatchWhileWaiting()
{
    Tamrovel::Ui::DispatchWaitingEvents();
}
