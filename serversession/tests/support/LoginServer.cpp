/*
 * Seeds the data folder of a CourseServer with the INI files the Login.dll tests read: two courses
 * in CourseMgr/Courses.ini and three users in Login/Users.ini, each tied to the fixed school and
 * stored with the MD5 of the password in CP936. Refuse and SetUserValue rewrite keys in the same
 * folder after construction, and the tests expect the running server to answer with the new
 * values.
 */
#include "LoginServer.h"

#include "foundation/IniFile.h"
#include "foundation/MD5Digest.h"
#include "foundation/Text.h"

#include <filesystem>

using Tamrovel::CIniFile;

namespace {

void WriteCourse(const CIniFile& ini, long id, const char* name, const char* teacher)
{
    // Each course's section is its id written as text, such as "101".
    const std::string section = std::to_string(id);
    ini.WriteIniValue(section, "Province", "11");
    ini.WriteIniValue(section, "School", CLoginServer::School);
    ini.WriteIniValue(section, "Name", name);
    ini.WriteIniValue(section, "Teacher", teacher);
}

void WriteUser(const CIniFile& ini, const std::string& user, const std::string& password, const std::string& courses)
{
    ini.WriteIniValue(user, "School", CLoginServer::School);
    // The password is converted to CP936 before hashing, so the stored hash matches a client that
    // hashes the CP936 bytes.
    ini.WriteIniValue(user, "Password", Tamrovel::MD5HexOfBytes(Tamrovel::ToCp936(password)));
    ini.WriteIniValue(user, "Courses", courses);
}

}  // namespace

CLoginServer::CLoginServer()
{
    const auto data = m_server.DataDir();
    std::filesystem::create_directories(data / "CourseMgr");
    std::filesystem::create_directories(data / "Login");
    const CIniFile courses(data / "CourseMgr" / "Courses.ini");
    WriteCourse(courses, 101, "大学物理", "王老师");
    WriteCourse(courses, 102, "高等数学", "李老师");
    const CIniFile users(data / "Login" / "Users.ini");
    // The order "102,101" is the order the tests expect the course list to come back in.
    WriteUser(users, "teacher", "secret1", "102,101");
    WriteUser(users, "a&b #c", "p&q", "101");
    WriteUser(users, "empty", "none", "");
}

void CLoginServer::Refuse(const std::string& command, int code, const std::string& text) const
{
    const CIniFile refusals(m_server.DataDir() / "Login" / "Refuse.ini");
    refusals.WriteIniValue("Refuse", command, std::to_string(code));
    // An empty text is written as "-", so the Text key always gets a value.
    refusals.WriteIniValue("Text", command, text.empty() ? "-" : text);
}

void CLoginServer::SetUserValue(const std::string& user, const std::string& key, const std::string& value) const
{
    CIniFile(m_server.DataDir() / "Login" / "Users.ini").WriteIniValue(user, key, value);
}
