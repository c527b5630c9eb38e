#pragma once
// What the compose wizard's pages share, without windows: the argument, the program folder, the
// course name and the remembered target folder of the course's projects, and the pages shown.

#include "foundation/Message.h"
#include "sitecomposer/ComposeCommandLine.h"

#include <filesystem>
#include <string>
#include <vector>

// SiteComposer's exit status, which its starters read.
enum ComposeExitStatus { ExitSucceeded = 0, ExitFailed = 1, ExitCancelled = 2 };

class CCompilerWizardLogic {
public:
    // Dialog ids of the pages, which are also their template ids in the sheet.
    enum PageId : unsigned {
        PageApplySetting = 107,
        PageBookHtmlSetting = 141,
        PageSelectDestDir = 130,
        PageProgress = 131,
        PageFinish = 132,
    };
    static constexpr PageId PageOrder[] = {PageApplySetting, PageBookHtmlSetting, PageSelectDestDir, PageProgress,
                                           PageFinish};

    // projectsFolder: the default place of the courses (CAppInfo::GetProjectsFolder).
    CCompilerWizardLogic(ComposeCommandLine commandLine, std::filesystem::path programFolder,
                         std::filesystem::path projectsFolder);

    const ComposeCommandLine& GetCommandLine() const { return m_commandLine; }
    const std::filesystem::path& GetProgramFolder() const { return m_programFolder; }
    const std::filesystem::path& GetProjectsFolder() const { return m_projectsFolder; }
    // The course project, or the application-website project when there is none.
    std::filesystem::path GetProjectInUse() const;
    // CourseInfo Name of the project in use ("" when it cannot be read).
    std::string GetCourseName() const;
    // [Compile] LastDir of the project in use.
    std::string GetLastDir() const;
    // Remembers the target in both projects of the course that exist (named after the course name,
    // not after the project's own file name). Failures are not reported.
    bool SaveLastDir(const std::string& dir) const;
    // The pages this argument shows, in order.
    std::vector<PageId> ShownPages() const;
    // The exit status of a wizard that ended with ID_WIZFINISH (finished) or by Cancel; succeeded
    // tells whether the run composed all it had to and its finish wrote and started what it had to.
    static ComposeExitStatus ExitStatusOf(bool finished, bool succeeded);
    // <projects folder>/<course>/<rest...>
    std::filesystem::path ProjectsPath(const std::string& sub, const std::string& file) const;

private:
    ComposeCommandLine m_commandLine;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_projectsFolder;
};

// Whether the file reads as a project with a valid course, and then its course name.
bool ReadProjectCourseName(const std::filesystem::path& project, std::string& name);
