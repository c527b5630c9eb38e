/*
 * Sets up the course server's data so that course CourseId is known, by writing its section into
 * CourseMgr/Courses.ini, and opens sessions for it only after an accepted course check at open.
 * Refuse and CutAt change what the server does later by writing into the same data folder: Refuse
 * adds a key to the course's section, and CutAt writes or removes CutAt.txt. ReadTree turns a
 * folder into a map of relative paths to contents for comparing whole trees.
 */
#include "SiteServer.h"

#include "coursestore/CourseMgrClient.h"
#include "foundation/IniFile.h"

#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

CSiteServer::CSiteServer()
{
    const auto data = m_server.DataDir();
    fs::create_directories(data / "CourseMgr");
    const Tamrovel::CIniFile courses(data / "CourseMgr" / "Courses.ini");
    const std::string section = std::to_string(CourseId);
    courses.WriteIniValue(section, "Province", "11");
    courses.WriteIniValue(section, "School", "砚湖大学");
    courses.WriteIniValue(section, "Name", "大学物理");
    courses.WriteIniValue(section, "Teacher", "王老师");
}

bool CSiteServer::CheckCourse() const
{
    CCourseMgrClient client;
    client.SetServerURL(Url());
    client.SetSettingsFile(m_server.DataDir() / "NoSuchAppInfo.ini");
    CourseInfo course = Course();
    return client.CheckCourseInfo(course, CCourseMgrClient::CheckAtOpen, -1, -1, -1.0);
}

std::unique_ptr<CCourseMgrSession> CSiteServer::OpenSession() const
{
    if (!CheckCourse())
        throw std::runtime_error("course check refused");
    // A refused check throws above, so a session is only built after an accepted one; it asks for
    // its course session id before it is returned.
    auto session = std::make_unique<CCourseMgrSession>(Url());
    session->GetCourseSessionId(Course());
    return session;
}

void CSiteServer::Refuse(int code) const
{
    Tamrovel::CIniFile(m_server.DataDir() / "CourseMgr" / "Courses.ini")
        .WriteIniValue(std::to_string(CourseId), "Refuse", std::to_string(code));
}

void CSiteServer::CutAt(long offset) const
{
    const fs::path cut = m_server.DataDir() / "CourseMgr" / "CutAt.txt";
    // A negative offset such as -1 deletes the file rather than writing it, which turns cutting
    // off again.
    if (offset < 0) {
        fs::remove(cut);
        return;
    }
    std::ofstream(cut, std::ios::binary) << offset;
}

std::map<std::string, std::string> ReadTree(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    // The error_code overloads end the loop at the first error instead of throwing, so a missing
    // folder gives an empty map.
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (it->is_directory()) {
            // Folders get a key ending in "/" with an empty value, so empty folders still show up
            // when two trees are compared.
            tree[relative + "/"] = "";
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        tree[relative] = bytes.str();
    }
    return tree;
}
