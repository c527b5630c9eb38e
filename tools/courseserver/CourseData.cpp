#include "CourseData.h"

#include "foundation/IniFile.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <fstream>

namespace Tamrovel::CourseServer {

namespace fs = std::filesystem;

namespace {

CourseRecord ReadRecord(const CIniFile& ini, const std::string& section, long id)
{
    CourseRecord record;
    record.id = id;
    record.province = ini.GetIniInt(section, "Province", 0);
    record.school = ini.GetIniValue(section, "School");
    record.name = ini.GetIniValue(section, "Name");
    record.teacher = ini.GetIniValue(section, "Teacher");
    record.passwordDigest = ToLowerAscii(ini.GetIniValue(section, "Password"));
    record.initialPassword = ini.GetIniInt(section, "InitialPassword", 0) != 0;
    record.askPassword = ini.GetIniInt(section, "AskPassword", 0) != 0;
    record.refuse = static_cast<int>(ini.GetIniInt(section, "Refuse", 0));
    return record;
}

}  // namespace

CourseData::CourseData(const DataFolder& data) : m_root(data.Root()) {}

std::vector<CourseRecord> CourseData::CoursesOf(long province, std::string_view school) const
{
    const CIniFile ini(m_root / IniName());
    std::vector<CourseRecord> courses;
    for (const std::string& section : ini.GetSectionNames()) {
        long id = 0;
        if (!ParseLong(section, id) || id <= 0)
            continue;
        CourseRecord record = ReadRecord(ini, section, id);
        if (record.province == province && record.school == school)
            courses.push_back(std::move(record));
    }
    std::sort(courses.begin(), courses.end(), [](const CourseRecord& a, const CourseRecord& b) { return a.id < b.id; });
    return courses;
}

std::optional<CourseRecord> CourseData::Find(long id) const
{
    const CIniFile ini(m_root / IniName());
    const std::string section = std::to_string(id);
    if (id <= 0 || !ini.HasKey(section, "Name"))
        return std::nullopt;
    return ReadRecord(ini, section, id);
}

void CourseData::SetPasswordDigest(long id, const std::string& digest) const
{
    const CIniFile ini(m_root / IniName());
    const std::string section = std::to_string(id);
    ini.WriteIniValue(section, "Password", digest);
    ini.WriteIniValue(section, "InitialPassword", "0");
}

void CourseData::LogCheck(long id, int type, long count, long changed, double size, bool accepted) const
{
    std::error_code error;
    fs::create_directories((m_root / LogName()).parent_path(), error);
    std::ofstream log(m_root / LogName(), std::ios::binary | std::ios::app);
    log << FormatText("%ld,%d,%ld,%ld,%f,%d\n", id, type, count, changed, size, accepted ? 1 : 0);
}

ServerValues CourseData::Values() const
{
    return LoadServerValues(m_root / "Server.ini");
}

std::string CourseData::ProofText() const
{
    return LoadProofText(m_root / "Server.ini");
}

}  // namespace Tamrovel::CourseServer
