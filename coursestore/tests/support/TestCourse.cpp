/*
 * Builds a self-contained course in a temporary folder that serves as its own course context and
 * user prompt. The constructor lays out the program folder, the course's Data folders and the
 * copied database, and throws if the database will not open. Folder-watch notices and scripted
 * yes/no answers go through members guarded by one mutex, so they may be called from other threads
 * while the test reads them.
 */
#include "TestCourse.h"

#include <stdexcept>

namespace fs = std::filesystem;

CTestCourse::CTestCourse(const std::string& sysInfoLines)
{
    m_programFolder = m_folder / "bin";
    const fs::path sysData = m_programFolder / "SysData";
    fs::create_directories(sysData);
    fs::copy(fs::path(SUITE_SOURCE_DIR) / "coursestore/tests/fixtures/Templates", sysData / "Templates",
             fs::copy_options::recursive);
    fs::copy(fs::path(SUITE_PROGRAM_DIR) / "SysData/OfficeTemplate", sysData / "OfficeTemplate",
             fs::copy_options::recursive);
    // The given lines are appended after the fixed Province and SchoolName keys as they are, so
    // each needs its own "\r\n" line end.
    WriteBytes(m_programFolder / "AppInfo.ini", "[SysInfo]\r\nProvince=1\r\nSchoolName=school\r\n" + sysInfoLines);
    m_appInfo = std::make_unique<CAppInfo>(m_programFolder / "CourseStudio",
                                           CAppInfo::UserFolders::Within(m_folder / "user"));

    const fs::path data = m_folder / "course" / "Data";
    fs::create_directories(data / "DataBase");
    m_nodeResource = data / "Courseware" / "NodeResource";
    fs::create_directories(m_nodeResource);
    const fs::path database = CopyEmptyCourseDatabase(data / "DataBase");
    // The database is opened with province 1, the same school name as the ini, and the id m_info
    // holds at construction.
    m_database = std::make_unique<CBookDatabase>(database, 1, "school", m_info.Id);
    if (!m_database->Open())
        throw std::runtime_error("cannot open the course database: " + m_database->GetLastError());
}

void CTestCourse::PostNodeFolderChanged(int nodeId)
{
    std::lock_guard lock(m_mutex);
    m_changed.insert(nodeId);
}

std::set<int> CTestCourse::TakeChangedNodes()
{
    std::lock_guard lock(m_mutex);
    // The exchange returns the collected ids and leaves the set empty in one locked step, so a
    // posted id is neither lost nor reported twice.
    return std::exchange(m_changed, {});
}

bool CTestCourse::QueryYesNoAll(const std::string& question, bool& always)
{
    std::lock_guard lock(m_mutex);
    questions.push_back(question);
    // With no scripted answer left, the question is still recorded and answered "no", with always
    // cleared.
    if (answers.empty()) {
        always = false;
        return false;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    always = answer.always;
    return answer.yes;
}

void CTestCourse::ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon)
{
    std::lock_guard lock(m_mutex);
    messages.emplace_back(text, caption);
}
