#pragma once
// The course session's and the section objects' questions as CourseStudio's windows: status boxes,
// message boxes and the password dialogs over the main window. The heartbeat waits while any of
// them is up.
//
// The prompt is made before the frame: it is given how to find the frame's view host at each
// question (null while there is no frame) and the template choice.

#include "coursestore/SessionPrompt.h"
#include "coursestudio/windows/UiThreadPrompt.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IViewHost;
class wxWindow;

class CStudioPrompt : public ISessionPrompt, public CUiThreadPrompt {
public:
    using HostFinder = std::function<IViewHost*()>;
    using TemplateChooser = std::function<bool(std::string& templateName)>;

    CStudioPrompt(HostFinder host, TemplateChooser chooseTemplate);
    ~CStudioPrompt() override;

    // While a scope of this class lives, a status box is made only when a question or a hold
    // would show it, and then paints whenever the display shows it, never holding the work for the
    // window manager: the course opened with the start, before the frame is on the screen, would
    // otherwise build boxes nobody sees and wait for them.
    class CNoStatusWait {
    public:
        explicit CNoStatusWait(CStudioPrompt& prompt) : m_prompt(prompt), m_bWait(prompt.m_bStatusWait)
        {
            m_prompt.m_bStatusWait = false;
        }
        ~CNoStatusWait() { m_prompt.m_bStatusWait = m_bWait; }
        CNoStatusWait(const CNoStatusWait&) = delete;
        CNoStatusWait& operator=(const CNoStatusWait&) = delete;

    private:
        CStudioPrompt& m_prompt;
        bool m_bWait;
    };

    std::unique_ptr<Tamrovel::IProgress> BeginStatus() override;
    void HoldStatus(int milliseconds) override;
    Tamrovel::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                       Tamrovel::MessageButtons buttons, Tamrovel::MessageIcon icon) override;
    bool AskPassword(const CourseInfo& course, std::string& password) override;
    bool AskPasswordChange(const std::string& prompt, std::string& oldPassword, std::string& newPassword) override;
    bool ChooseTemplate(std::string& templateName) override;

protected:
    bool AskYesNoAll(const std::string& question, bool& always) override;
    void ShowMessageBox(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon) override;
    void DispatchWhileWaiting() override;

private:
    class CDeferredStatus;
    class CQuestion;

    IViewHost* Host() const;
    wxWindow* Owner() const;
    std::unique_ptr<Tamrovel::IProgress> MakeStatusBox() const;
    // The status of the start comes on the screen before what is asked or held over it.
    void ShowDeferredStatus();

    HostFinder m_host;
    TemplateChooser m_chooseTemplate;
    bool m_bStatusWait = true;
    std::vector<CDeferredStatus*> m_deferredStatus;
};
