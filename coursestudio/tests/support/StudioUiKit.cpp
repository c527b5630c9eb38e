/*
 * Builds what a window test shares. The constructor makes a program folder linked to the build's
 * SysData and writes the server's course list. It also writes an AppInfo.ini naming the server,
 * which loads the settings, and copies the sample course. App makes the application on those
 * settings on first call, and the destructor ends it before the members go.
 */
#include "StudioUiKit.h"

#include "coursestudio/windows/StudioPictures.h"
#include "foundation/Text.h"

#include <wx/app.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

CStudioUiKit::CStudioUiKit(const std::string& extraSysInfo)
{
    // The counter is shared by every kit in the process, while the pid tells runs apart: the first
    // two kits of process 4321 are CourseStudioTest-4321-0 and CourseStudioTest-4321-1.
    static std::atomic<int> counter{0};
    m_instanceName = "CourseStudioTest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    m_programFolder = m_folder / "program";
    fs::create_directories(m_programFolder);
    fs::create_directory_symlink(fs::path(SUITE_PROGRAM_DIR) / "SysData", m_programFolder / "SysData");
    SetStudioPictureFolder(fs::path(SUITE_PROGRAM_DIR) / "CourseStudioRes");
    WriteCourses();
    WriteIni("[SysInfo]\r\nServerURL=" + m_server.BaseUrl() + "\r\n" + extraSysInfo);
    m_project = CopySampleCourse("数据结构");
}

CStudioUiKit::~CStudioUiKit()
{
    EndApp();
}

fs::path CStudioUiKit::CopySampleCourse(const std::string& folderName)
{
    const fs::path target = m_folder / "courses" / folderName;
    fs::create_directories(target.parent_path());
    // The source is always the sample 数据结构 folder, whatever folderName is; only the copy's name
    // changes.
    fs::copy(fs::path(SUITE_PROGRAM_DIR) / "SampleCourse" / "数据结构", target, fs::copy_options::recursive);
    return target / "课程网站" / "数据结构.ktp";
}

void CStudioUiKit::AddBuildPrograms(const std::vector<std::string>& programs)
{
    const fs::path build = SUITE_PROGRAM_DIR;
    for (const std::string& name : programs) {
        std::error_code ec;
        fs::create_hard_link(build / name, m_programFolder / name, ec);
        // When linking fails, the file is copied instead.
        if (ec)
            fs::copy_file(build / name, m_programFolder / name);
    }
    // Settings, the recorder's Config.ini and the projects folder are each program folder's own.
    const std::vector<std::string> own = {"AppInfo.ini", "Config.ini", "Port.txt", "Projects"};
    for (const fs::directory_entry& entry : fs::directory_iterator(build)) {
        const std::string name = entry.path().filename().string();
        std::error_code ec;
        // symlink_status counts any entry already there, even a broken link, so the programs
        // linked above and earlier links are not linked again.
        if (std::find(own.begin(), own.end(), name) == own.end() &&
            !fs::exists(fs::symlink_status(m_programFolder / name, ec)))
            fs::create_symlink(entry.path(), m_programFolder / name);
    }
}

void CStudioUiKit::WriteCourses()
{
    const std::string text = "[1001]\r\nProvince=0\r\nSchool=\r\nName=数据结构\r\nTeacher=李明\r\nPassword=\r\n"
                             "InitialPassword=0\r\nAskPassword=0\r\n" +
                             m_courseValues;
    WriteBytes(m_server.DataDir() / "CourseMgr" / "Courses.ini", Tamrovel::ToCp936(text));
}

void CStudioUiKit::SetCourseValue(const std::string& key, const std::string& value)
{
    // Lines only add up: setting a key twice leaves both lines in the order set, and the whole
    // file is rewritten each time.
    m_courseValues += key + "=" + value + "\r\n";
    WriteCourses();
}

std::vector<std::string> CStudioUiKit::CheckLog() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_server.DataDir() / "CourseMgr" / "Checks.log");
    for (std::string line; std::getline(in, line);) {
        // A trailing CR is dropped and empty lines are skipped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

void CStudioUiKit::WriteIni(const std::string& text)
{
    WriteBytes(m_programFolder / "AppInfo.ini", Tamrovel::ToCp936(text));
    // Each write makes a new settings object from the files, with the user's folders under
    // m_folder/user.
    m_pSettings = std::make_unique<CAppInfo>(m_programFolder / "CourseStudio",
                                             CAppInfo::UserFolders::Within(m_folder / "user"));
}

std::string CStudioUiKit::ReadIni() const
{
    std::ifstream in(m_programFolder / "AppInfo.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return Tamrovel::FromCp936(bytes.str());
}

CCourseStudioApp& CStudioUiKit::App()
{
    if (!m_pApp) {
        CCourseStudioApp::Options options;
        options.InstanceName = m_instanceName;
        // The app gets this kit's single-instance name and does not register the file type.
        options.RegisterFileType = false;
        m_pApp = std::make_unique<CCourseStudioApp>(*m_pSettings, options);
    }
    return *m_pApp;
}

void CStudioUiKit::EndApp()
{
    m_pApp.reset();
    // The frame goes at the next idle time.
    if (wxTheApp)
        wxTheApp->ProcessIdle();
}
