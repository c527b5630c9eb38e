#pragma once
// ISAPI/Login.dll: sessions of the course server. Commands (first query piece): OpenSession
// (SchoolName, which may be empty), Login (SessionId, UserName, MD5Password), CloseSession, RefreshSession (SessionId)
// and EnterCourse (SessionId, CourseId).
//
// Users live in the data folder (our layout), CP936 like every INI file of the suite:
//   Login/Users.ini   one section per user name:
//       School=砚湖大学          the user's school (empty for an installation without one); a
//                               session opened for another school refuses him
//       Password=<md5 hex>      lower-case MD5 of the CP936 password
//       Courses=101,102         the Ids (CourseMgr/Courses.ini) of the courses he may synchronise
//       Refuse=49               an error code his Login answers (0: none)
//   Login/Refuse.ini  [Refuse] <command>=<code>: every request of that command answers the
//                     code (tests provoke each code of the error table with it)
// A session's Login digest is MD5(password digest + challenge in decimal + CP936 school name).
// Sessions live in memory and end 30 minutes after their last request.

#include "PageRegistry.h"

#include <optional>
#include <string>
#include <vector>

namespace Tamrovel::CourseServer {

inline constexpr const char* kLoginPage = "ISAPI/Login.dll";

struct LoginSessionState {
    long id = 0;
    long challenge = 0;
    std::string school;         // UTF-8
    std::string user;           // empty until the Login succeeded
    std::vector<long> courses;  // the user's courses
    long enteredCourse = 0;     // the course of the last EnterCourse, 0 for none
};

void AddLoginPages(PageRegistry& pages);
// The live session of the number (its time renewed), for the pages of later groups.
std::optional<LoginSessionState> FindLoginSession(long id);

}  // namespace Tamrovel::CourseServer
