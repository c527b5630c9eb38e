/*
 * Reads and writes the course records kept in an INI file below the data folder's root. Find goes
 * through a process-wide cache keyed on the file's device, inode, size and modification time, so
 * the file is parsed again only when one of these changes. CoursesOf, SetPasswordDigest and
 * LogCheck open their files directly on each call. A section counts as a course only when its name
 * parses as a positive number, and the cache also requires a Name key.
 */
#include "CourseData.h"

#include "foundation/IniFile.h"
#include "foundation/StringUtil.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace Tamrovel::CourseServer {

namespace fs = std::filesystem;

namespace {

// Missing keys fall back to 0 or empty. The digest is lower-cased so comparison with lower-case
// hex matches however the file writes it.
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

// The courses of the file by section name, parsed again only when the file changed: every course
// page looks its course up, and reading the file once for each value cost each request dearly.
std::shared_ptr<const std::map<std::string, CourseRecord>> CoursesBySection(const fs::path& path)
{
    // The stat fields of the file last parsed; no courses means nothing is cached yet.
    struct Cached {
        fs::path path;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        std::shared_ptr<const std::map<std::string, CourseRecord>> courses;
    };
    static std::mutex mutex;
    static Cached cached;
    struct stat info {};
    // A file that cannot be stat'ed gives an empty map that is not cached, so every lookup fails
    // until the file appears.
    if (::stat(path.c_str(), &info) != 0)
        return std::make_shared<const std::map<std::string, CourseRecord>>();
    const std::lock_guard lock(mutex);
    // The nanosecond part of the time is compared too, so edits within one second are noticed
    // unless the size also matches.
    if (cached.courses && cached.path == path && cached.device == info.st_dev && cached.inode == info.st_ino &&
        cached.size == info.st_size && cached.modified.tv_sec == info.st_mtim.tv_sec &&
        cached.modified.tv_nsec == info.st_mtim.tv_nsec)
        return cached.courses;
    const CIniFile ini(path);
    auto courses = std::make_shared<std::map<std::string, CourseRecord>>();
    for (const std::string& section : ini.GetSectionNames()) {
        long id = 0;
        if (ParseLong(section, id) && id > 0 && ini.HasKey(section, "Name"))
            courses->emplace(section, ReadRecord(ini, section, id));
    }
    // Callers keep their shared_ptr to the old map, so replacing the cache leaves lookups in
    // progress untouched.
    cached = Cached{path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, courses};
    return courses;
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
    // Sections come in file order. Sorting by numeric id puts 9 before 10, unlike string order.
    std::sort(courses.begin(), courses.end(), [](const CourseRecord& a, const CourseRecord& b) { return a.id < b.id; });
    return courses;
}

std::optional<CourseRecord> CourseData::Find(long id) const
{
    if (id <= 0)
        return std::nullopt;
    const auto courses = CoursesBySection(m_root / IniName());
    const auto found = courses->find(std::to_string(id));
    if (found == courses->end())
        return std::nullopt;
    return found->second;
}

void CourseData::SetPasswordDigest(long id, const std::string& digest) const
{
    const CIniFile ini(m_root / IniName());
    const std::string section = std::to_string(id);
    // Written straight to the file; the changed stat makes the next Find parse it again.
    ini.WriteIniValue(section, "Password", digest);
    ini.WriteIniValue(section, "InitialPassword", "0");
}

void CourseData::LogCheck(long id, int type, long count, long changed, double size, bool accepted) const
{
    std::error_code error;
    // Errors are absorbed by the error_code. If the log still cannot be opened, the stream fails
    // silently and the line is dropped.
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
