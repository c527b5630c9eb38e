#pragma once
// What the course-session tests share: the course server (tools/courseserver on a free port)
// with the courses of fixtures/courseserver (101 大学物理 of 王老师, password "secret1"; 102 高等数学
// with its initial password "secret2", asked at opening; 103 of another school; 104 refused), a program folder whose AppInfo.ini points at it and whose SysData
// holds the shipped Data folder and site template, and a scripted stand-in for the session's
// windows.

#include "TempCourse.h"
#include "coursestore/AppInfo.h"
#include "coursestore/SessionPrompt.h"
#include "foundation/tests/support/CourseServer.h"

#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The session's windows as a script: answers are taken in order; when none is left a message
// box answers Cancel (Ok when it only has OK) and every dialog Cancel. Everything shown is kept.
class CFakeSessionPrompt : public ISessionPrompt {
public:
    struct Message {
        std::string text;
        std::string caption;
        Tamrovel::MessageButtons buttons;
        Tamrovel::MessageIcon icon;
    };

    std::unique_ptr<Tamrovel::IProgress> BeginStatus() override;
    void HoldStatus(int milliseconds) override;
    Tamrovel::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                       Tamrovel::MessageButtons buttons, Tamrovel::MessageIcon icon) override;
    bool AskPassword(const CourseInfo& course, std::string& password) override;
    bool AskPasswordChange(const std::string& prompt, std::string& oldPassword, std::string& newPassword) override;
    bool ChooseTemplate(std::string& templateName) override;

    // Scripts.
    std::deque<Tamrovel::MessageAnswer> answers;
    std::deque<std::optional<std::string>> passwords;                        // nullopt: Cancel
    std::deque<std::optional<std::pair<std::string, std::string>>> changes;  // old, new
    std::deque<std::optional<std::string>> templates;
    // Called as each password dialog opens, with its number from 0 (the test may change the
    // server's data there).
    std::function<void(int)> onPasswordDialog;
    // Called once a template dialog was answered with a template.
    std::function<void()> onTemplateChosen;

    // What was shown.
    std::vector<Message> messages;
    std::vector<std::string> statusTexts;
    std::vector<CourseInfo> passwordCourses;  // the course each password dialog showed
    int passwordChangeDialogs = 0;
    std::vector<std::string> passwordChangePrompts;  // the prompt each change dialog was shown with
    int templateDialogs = 0;
    int heldMilliseconds = 0;
    int openStatusBoxes = 0;

    std::vector<std::string> MessageTexts() const;
};

class CSessionKit {
public:
    static constexpr long Province = 11;
    static constexpr const char* School = "砚湖大学";
    static constexpr const char* Template = "简约蓝";

    CSessionKit();

    Tamrovel::Testing::CourseServer& Server() { return *m_server; }
    // A single key of a course in the server's data.
    void SetCourseValue(long id, const std::string& key, const std::string& value) const;
    std::string GetCourseValue(long id, const std::string& key) const;
    // The server's log of course checks, one line each: Id,Type,Count,Changed,Size,Accepted.
    std::vector<std::string> CheckLog() const;
    // Stops the server; later requests fail to connect.
    void StopServer() { m_server->Stop(); }
    // The settings of the program folder (made anew from AppInfo.ini).
    CAppInfo& AppInfo() { return *m_appInfo; }
    void ReloadAppInfo();
    // A [SysInfo] value of AppInfo.ini, then reloaded.
    void SetSysInfo(const std::string& key, const std::string& value);

    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }
    std::filesystem::path SysData() const { return m_programFolder / "SysData"; }
    // The user's own folders (of the settings), and the projects folder among them (not made here).
    CAppInfo::UserFolders User() const { return CAppInfo::UserFolders::Within(m_folder / "user"); }
    std::filesystem::path ProjectsFolder() const { return User().Data / "Projects"; }

private:
    CTempFolder m_folder;
    std::filesystem::path m_programFolder;
    std::unique_ptr<Tamrovel::Testing::CourseServer> m_server;
    std::unique_ptr<CAppInfo> m_appInfo;
};

// "0" to "9", "a" to "f" digest of the CP936 text (the server stores passwords so).
std::string PasswordDigest(const std::string& password);
