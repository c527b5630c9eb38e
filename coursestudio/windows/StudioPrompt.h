#pragma once
// The course session's and the section objects' questions as CourseStudio's windows: status boxes,
// message boxes and the password dialogs over the main window. The heartbeat waits while any of
// them is up.

#include "coursestore/SessionPrompt.h"
#include "coursestudio/windows/UiThreadPrompt.h"

#include <memory>

class CCourseStudioApp;
class wxWindow;

class CStudioPrompt : public ISessionPrompt, public CUiThreadPrompt {
public:
    explicit CStudioPrompt(CCourseStudioApp& app);
    ~CStudioPrompt() override;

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
    wxWindow* Owner() const;

    CCourseStudioApp& m_app;
};
