// The session commands of Login.dll over the users of Login/Users.ini and the courses of
// CourseMgr/Courses.ini. Every reply carries the status lines.

#include "LoginPages.h"

#include "CourseData.h"
#include "PageReply.h"

#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/MD5Digest.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <random>

namespace Tamrovel::CourseServer {

namespace {

constexpr char kSep = '\x07';
constexpr int kNoCourse = 8;
constexpr int kWrongUser = 48;
constexpr int kCourseDenied = 49;
constexpr int kInvalidSession = 256;
constexpr int kNotAllowed = 512;
constexpr std::chrono::minutes kSessionLifetime{30};

// A session's state plus the time of its last request, which each SessionOf renews.
struct LiveSession {
    LoginSessionState state;
    std::chrono::steady_clock::time_point lastUse;
};

// g_mutex guards g_sessions, g_nextSession and the generator of Random; LoginPage holds it around
// every command and FindLoginSession takes it itself.
std::mutex g_mutex;
std::map<long, LiveSession> g_sessions;
long g_nextSession = 0;

// The named parameter converted from CP936 to UTF-8; a missing or empty one throws
// kParameterError, which LoginPage turns into a failed reply.
std::string TextParam(const HttpRequest& request, const char* name)
{
    const auto text = request.Param(name);
    if (!text || text->empty())
        throw ReplyFailure{kParameterError};
    return FromCp936(*text);
}

// One generator for the process, seeded once from std::random_device on first use; its callers
// hold g_mutex.
std::mt19937& Random()
{
    static std::mt19937 random{std::random_device{}()};
    return random;
}

// Runs before every lookup, so a session past its lifetime is never found even while it is still
// in the map.
void DropExpiredSessions()
{
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(g_sessions, [now](const auto& entry) { return now - entry.second.lastUse > kSessionLifetime; });
}

// A missing or malformed SessionId throws kParameterError, an unknown or expired one
// kInvalidSession.
LiveSession& SessionOf(const HttpRequest& request)
{
    DropExpiredSessions();
    const auto found = g_sessions.find(LongParam(request, "SessionId"));
    if (found == g_sessions.end())
        throw ReplyFailure{kInvalidSession};
    found->second.lastUse = std::chrono::steady_clock::now();
    return found->second;
}

// Malformed pieces and Ids of zero or less are skipped, so "101, x,0,102" gives 101 and 102.
std::vector<long> CourseIds(const std::string& list)
{
    std::vector<long> ids;
    for (const std::string& piece : SplitString(list, ',')) {
        long id = 0;
        if (ParseLong(Trim(piece), id) && id > 0)
            ids.push_back(id);
    }
    return ids;
}

HttpResponse OpenSession(const HttpRequest& request, const DataFolder& data)
{
    // A school name is a setting of the installation and may be empty; only a missing one is refused.
    const auto schoolText = request.Param("SchoolName");
    if (!schoolText)
        throw ReplyFailure{kParameterError};
    const std::string school = FromCp936(*schoolText);
    DropExpiredSessions();
    LiveSession session;
    // Session numbers grow from a random start, so that a number from an earlier server run is
    // hardly ever valid again.
    if (g_nextSession == 0)
        g_nextSession = 1000 + static_cast<long>(Random()() % 900000);
    // The first number of a run lies in 1000 through 900999 and each later one is one higher; the
    // challenge lies in 1 through 2000000000.
    session.state.id = g_nextSession++;
    session.state.challenge = 1 + static_cast<long>(Random()() % 2000000000);
    session.state.school = school;
    session.lastUse = std::chrono::steady_clock::now();
    g_sessions[session.state.id] = session;
    return Reply("OpenSession", true, 0,
                 std::to_string(session.state.id) + "\n" + std::to_string(session.state.challenge) + "\n");
}

HttpResponse Login(const HttpRequest& request, const DataFolder& data)
{
    // The session is checked first, so a bad SessionId fails before the user is looked at.
    LiveSession& session = SessionOf(request);
    const std::string user = TextParam(request, "UserName");
    // A missing digest becomes empty and fails the comparison; the case of the sent hex does not
    // matter.
    const std::string digest = ToLowerAscii(request.Param("MD5Password").value_or(""));
    const CIniFile users(data.Root() / "Login" / "Users.ini");
    // An unknown user and a user of another school get the same code as a wrong password.
    if (!users.HasKey(user, "Password") || users.GetIniValue(user, "School") != session.state.school)
        throw ReplyFailure{kWrongUser};
    const std::string expected = MD5HexOfBytes(ToLowerAscii(users.GetIniValue(user, "Password")) +
                                               std::to_string(session.state.challenge) + ToCp936(session.state.school));
    if (digest != expected)
        throw ReplyFailure{kWrongUser};
    // The user's own Refuse code is answered only once the password was right.
    if (const long refuse = users.GetIniInt(user, "Refuse", 0); refuse != 0)
        throw ReplyFailure{static_cast<int>(refuse)};

    const CourseData courses(data);
    std::string body;
    std::vector<long> ids;
    // Ids that Courses.ini lacks are left out of both the body and the session's course list.
    for (const long id : CourseIds(users.GetIniValue(user, "Courses"))) {
        const auto course = courses.Find(id);
        if (!course)
            continue;
        ids.push_back(id);
        body += std::to_string(id) + kSep + std::to_string(course->province) + kSep + ToCp936(course->name) + kSep +
                ToCp936(course->teacher) + "\n";
    }
    // The user is stored only after every check passed, so a failed Login leaves an earlier
    // successful one in place.
    session.state.user = user;
    session.state.courses = ids;
    return Reply("Login", true, 0, body);
}

HttpResponse CloseSession(const HttpRequest& request, const DataFolder&)
{
    g_sessions.erase(SessionOf(request).state.id);
    return Reply("CloseSession", true, 0, "");
}

HttpResponse RefreshSession(const HttpRequest& request, const DataFolder&)
{
    SessionOf(request);
    return Reply("RefreshSession", true, 0, "");
}

HttpResponse EnterCourse(const HttpRequest& request, const DataFolder& data)
{
    LiveSession& session = SessionOf(request);
    const long id = LongParam(request, "CourseId");
    // Checked after CourseId is parsed, so a bad CourseId replies kParameterError even before a
    // Login.
    if (session.state.user.empty())
        throw ReplyFailure{kNotAllowed};
    const auto course = CourseData(data).Find(id);
    if (!course)
        throw ReplyFailure{kNoCourse};
    // The course must be one Login stored for the user, not just one Courses.ini holds.
    if (std::find(session.state.courses.begin(), session.state.courses.end(), id) == session.state.courses.end())
        throw ReplyFailure{kCourseDenied};
    if (course->refuse != 0)
        throw ReplyFailure{course->refuse};
    session.state.enteredCourse = id;
    return Reply("EnterCourse", true, 0, "");
}

using Command = HttpResponse (*)(const HttpRequest&, const DataFolder&);

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"opensession", OpenSession},   {"login", Login},
        {"closesession", CloseSession}, {"refreshsession", RefreshSession},
        {"entercourse", EnterCourse},
    };
    return commands;
}

// The operation name a reply carries: the command as the table spells it.
std::string OperationName(const std::string& lower)
{
    // An unknown command falls back to "Login", so its reply still names an operation.
    for (const char* name : {"OpenSession", "Login", "CloseSession", "RefreshSession", "EnterCourse"}) {
        if (ToLowerAscii(name) == lower)
            return name;
    }
    return "Login";
}

HttpResponse LoginPage(const HttpRequest& request, ServerContext& context)
{
    const std::string command = ToLowerAscii(request.command);
    const auto found = Commands().find(command);
    const std::string operation = OperationName(command);
    // An unknown command is answered without the lock and without reading Refuse.ini.
    if (found == Commands().end())
        return Reply(operation, false, kParameterError, "");
    std::lock_guard lock(g_mutex);
    try {
        // Read on every request, so a test can change it between requests; a nonzero code there
        // replaces the command entirely.
        const CIniFile refusals(context.data.Root() / "Login" / "Refuse.ini");
        if (const long refuse = refusals.GetIniInt("Refuse", operation, 0); refuse != 0) {
            // Code 64 carries the server's own text.
            const std::string text = refuse == 64 ? ToCp936(refusals.GetIniValue("Text", operation)) : "";
            return Reply(operation, false, static_cast<int>(refuse), text);
        }
        return found->second(request, context.data);
    } catch (const ReplyFailure& failure) {
        return Reply(operation, false, failure.code, "");
    } catch (const CException& failure) {
        return Reply(operation, false, 64, ToCp936CharRefs(failure.what()));
    }
}

}  // namespace

void AddLoginPages(PageRegistry& pages)
{
    pages.Add(kLoginPage, LoginPage);
}

// Takes the lock itself and returns a copy of the state, so later changes to the session do not
// reach the caller.
std::optional<LoginSessionState> FindLoginSession(long id)
{
    std::lock_guard lock(g_mutex);
    DropExpiredSessions();
    const auto found = g_sessions.find(id);
    if (found == g_sessions.end())
        return std::nullopt;
    found->second.lastUse = std::chrono::steady_clock::now();
    return found->second.state;
}

}  // namespace Tamrovel::CourseServer
