#pragma once
// The courses of the course server, kept in its data folder (our layout):
//   CourseMgr/Courses.ini   one section per course, named by its Id:
//       Province=11                 the school's province number
//       School=砚湖大学              the school's name
//       Name=大学物理                the course name
//       Teacher=王老师               the teacher's name
//       Password=<md5 hex>          lower-case MD5 of the CP936 password ("" for none)
//       InitialPassword=1           the password is still the initial one
//       AskPassword=1               an opening check (type 264) needs a password checked first
//       Refuse=8                    an error code every page answers for the course (0: none)
//   CourseMgr/Checks.log    one line per course check: Id,Type,Count,Changed,Size,Accepted
//   Server.ini              [ServerValues] overrides of the values shared with the suite
// The file is CP936 like every INI file of the suite and is read anew for every request, so
// tests may change it while the server runs.

#include "DataFolder.h"

#include "foundation/ServerValues.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::CourseServer {

struct CourseRecord {
    long id = 0;
    long province = 0;
    std::string school;
    std::string name;
    std::string teacher;
    std::string passwordDigest;
    bool initialPassword = false;
    bool askPassword = false;
    int refuse = 0;
};

class CourseData {
public:
    explicit CourseData(const DataFolder& data);

    // The courses of a school in Id order.
    std::vector<CourseRecord> CoursesOf(long province, std::string_view school) const;
    std::optional<CourseRecord> Find(long id) const;
    // Stores a new password digest and clears the initial-password flag.
    void SetPasswordDigest(long id, const std::string& digest) const;
    void LogCheck(long id, int type, long count, long changed, double size, bool accepted) const;

    // The shared values and the proof text from Server.ini (built-in values without it).
    ServerValues Values() const;
    std::string ProofText() const;

    static std::string IniName() { return "CourseMgr/Courses.ini"; }
    static std::string LogName() { return "CourseMgr/Checks.log"; }

private:
    std::filesystem::path m_root;
};

}  // namespace Tamrovel::CourseServer
