#pragma once
// What CourseStudio's window tests share: the course server (tools/courseserver) knowing the sample
// course, a program folder of the test's own whose AppInfo.ini points at it and whose SysData is the
// build's, a user of the test's own (the settings' user folders), a copy of the sample course, and the
// application object made on that folder with a single-instance name of its own.

#include "coursestore/AppInfo.h"
#include "coursestudio/windows/CourseStudioApp.h"
#include "foundation/tests/support/CourseServer.h"
#include "foundation/tests/support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CStudioUiKit {
public:
    static constexpr long SampleCourseId = 1001;

    // extraSysInfo: further "Key=Value\r\n" lines of [SysInfo].
    explicit CStudioUiKit(const std::string& extraSysInfo = "ShowStartupDlg=1\r\n");
    ~CStudioUiKit();

    // A copy of the sample course under the folder name given; its project file.
    std::filesystem::path CopySampleCourse(const std::string& folderName);
    // The build's programs named put into the program folder (each finds its folder from its own
    // file, so they are linked, not pointed at), and the rest of the build's program folder shown
    // there through links, what a program writes there excepted: the programs CourseStudio starts
    // (the composer, the recorder) then run from this folder with its settings.
    void AddBuildPrograms(const std::vector<std::string>& programs);
    const std::filesystem::path& Project() const { return m_project; }

    // A key of the sample course in the server's data (Refuse=8 makes every page refuse it).
    void SetCourseValue(const std::string& key, const std::string& value);
    std::vector<std::string> CheckLog() const;

    // Writes the installation's AppInfo.ini anew (UTF-8 text, stored as CP936) and reloads the
    // settings; the user's own settings stay.
    void WriteIni(const std::string& text);
    std::string ReadIni() const;
    CAppInfo& Settings() { return *m_pSettings; }
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }
    Tamrovel::Testing::CourseServer& Server() { return m_server; }

    // The application object on this folder (made on first call).
    CCourseStudioApp& App();
    // Ends the application object and its window.
    void EndApp();
    std::string InstanceName() const { return m_instanceName; }

private:
    void WriteCourses();

    Tamrovel::Testing::CourseServer m_server;
    Tamrovel::Testing::CTempFolder m_folder;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_project;
    std::string m_courseValues;
    std::unique_ptr<CAppInfo> m_pSettings;
    std::unique_ptr<CCourseStudioApp> m_pApp;
    std::string m_instanceName;
};
