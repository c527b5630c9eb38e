#pragma once
// CourseStudio's application object: it owns the one open course, decides at start which course is
// opened first, keeps one copy of the program per user (a second start hands its course over),
// registers the course file type and carries out the program-wide commands. Everything runs on
// the UI thread. The wx application of the program (CourseStudioMain.cpp) makes one and runs
// InitInstance; tests make their own with settings and a single-instance name of their own.

#include "coursestore/NodeFileParam.h"
#include "coursestudio/InstanceChannel.h"
#include "coursestudio/RecentCourseList.h"
#include "coursestudio/windows/FrameOwner.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAppInfo;
class CCourseSession;
class CMainFrame;
class CStudioPrompt;

namespace Tamrovel {
class CSingleInstanceLock;
}
namespace Tamrovel::Dialog::MFC {
class CUiChannel;
}

class CCourseStudioApp : public IFrameOwner {
public:
    struct Options {
        // Name of the single-instance lock and socket; empty: no single-instance check.
        std::string InstanceName = "CourseStudio";
        // Writes the course file type into the user's data folder at start.
        bool RegisterFileType = true;
        // The program the file type starts (the running one when empty).
        std::filesystem::path ProgramPath;
    };

    CCourseStudioApp(CAppInfo& settings, Options options);
    ~CCourseStudioApp();
    CCourseStudioApp(const CCourseStudioApp&) = delete;
    CCourseStudioApp& operator=(const CCourseStudioApp&) = delete;

    // The application object of the running program (the last one made).
    static CCourseStudioApp* Get() { return c_pApp; }

    // Start-up with the program's arguments (without the program name). False: the program ends
    // (another copy took over, or the server address was not given); ExitedForOtherCopy tells which.
    bool InitInstance(const std::vector<std::string>& args);
    bool ExitedForOtherCopy() const { return m_bHandedOver; }

    // Closes the open course and opens this one; false when it did not open (the session or the
    // error box told why).
    bool OpenCourse(const std::filesystem::path& projectPath);
    void CloseCourse() override;
    bool IsCourseOpen() const override;
    CCourseSession* GetCourse() const override { return m_pCourse.get(); }
    void RebuildRecentMenu();
    const CRecentCourseList& RecentCourses() const { return m_recent; }
    // Brings the main window, and a modal dialog over it, to the front.
    bool FindAndActivate();

    void OnNewCourse() override;
    void OnOpenCourse() override;
    void OnRecentCourse(int commandId) override;
    void OnChangePassword() override;
    void OnOptions() override;
    void OnServerSettings() override;
    void OnAppAbout() override;

    // The new-course wizard and the template choice come with their own windows; until they are
    // set, a new course is not started and a template choice is cancelled.
    void SetNewCourseCommand(std::function<void()> command) { m_newCourse = std::move(command); }
    void SetTemplateChooser(std::function<bool(std::string&)> chooser) { m_chooseTemplate = std::move(chooser); }
    bool ChooseTemplate(std::string& templateName) { return m_chooseTemplate && m_chooseTemplate(templateName); }

    CAppInfo& Settings() const override { return m_settings; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame; }
    CStudioPrompt& Prompt() { return *m_pPrompt; }
    // The frame calls this as it closes.
    void OnMainFrameClosing(CMainFrame* frame) override;

    // Whether GStreamer plays the course videos and the recorder can record, asked the first time
    // something needs to know: asking starts GStreamer, which a start showing a course does not.
    MediaSupport Media() override;
    const std::string m_strAppName = "CourseStudio";

private:
    // True when another copy runs and took the message; this start then ends.
    bool HandToRunningCopy(const std::filesystem::path& coursePath);
    void OnInstanceMessage(const InstanceMessage& message);
    void OpenHandedOverCourses();
    void RegisterCourseFileType();
    void RunStartChoice(const std::filesystem::path& fileName);
    // Runs a modal window of the application while the heartbeat waits.
    int RunModal(const std::function<int()>& show);
    static bool IsModalDialogShown();

    CAppInfo& m_settings;
    Options m_options;
    std::unique_ptr<CCourseSession> m_pCourse;
    std::optional<MediaSupport> m_media;
    std::unique_ptr<CStudioPrompt> m_pPrompt;
    CMainFrame* m_pMainFrame = nullptr;
    CRecentCourseList m_recent;
    std::unique_ptr<Tamrovel::CSingleInstanceLock> m_pInstanceLock;
    CInstanceListener m_instanceListener;
    std::unique_ptr<Tamrovel::Dialog::MFC::CUiChannel> m_pChannel;
    std::vector<std::filesystem::path> m_handedOver;
    bool m_bHandedOver = false;
    bool m_bOpeningHandedOver = false;
    std::function<void()> m_newCourse;
    std::function<bool(std::string&)> m_chooseTemplate;

    static CCourseStudioApp* c_pApp;
};
