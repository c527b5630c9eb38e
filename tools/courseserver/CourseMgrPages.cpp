// The course commands of CourseMgr.dll. Every reply carries the status lines; passwords arrive
// as request values, and each proving reply carries the proof of the request's tick count and
// random number (foundation/ServerValues.h).

#include "CourseMgrPages.h"

#include "CourseData.h"
#include "PageReply.h"

#include "foundation/Exception.h"
#include "foundation/RequestCipher.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <chrono>
#include <map>
#include <mutex>

namespace Tamrovel::CourseServer {

namespace {

constexpr char kSep = '\x07';
constexpr int kNoCourse = 8;
// How long a checked password opens the course for an opening check.
constexpr std::chrono::minutes kGrantLifetime{10};

// One lock for the data file and the grants: requests run on threads of their own.
std::mutex g_mutex;
std::map<long, std::chrono::steady_clock::time_point> g_grants;

std::map<std::string, PageHandler>& Commands()
{
    static std::map<std::string, PageHandler> commands;
    return commands;
}

double DoubleParam(const HttpRequest& request, const char* name)
{
    double value = 0;
    const auto text = request.Param(name);
    if (!text || !ParseDouble(*text, value))
        throw ReplyFailure{kParameterError};
    return value;
}

RequestValue ValueParam(const HttpRequest& request, const char* name, const CourseData& data)
{
    const auto text = request.Param(name);
    if (!text)
        throw ReplyFailure{kParameterError};
    try {
        return DecryptRequestValue(*text, data.Values());
    } catch (const CException&) {
        throw ReplyFailure{kParameterError};
    }
}

CourseRecord CourseOf(const HttpRequest& request, const CourseData& data)
{
    const auto course = data.Find(LongParam(request, "CourseId"));
    if (!course)
        throw ReplyFailure{kNoCourse};
    if (course->refuse != 0)
        throw ReplyFailure{course->refuse};
    return *course;
}

// The stored digest as the request value carries it: an empty password reads as zeros.
std::string StoredDigest(const CourseRecord& course)
{
    return course.passwordDigest.empty() ? std::string(32, '0') : course.passwordDigest;
}

// Line 1 the proof (or a mark that is none), line 2 the names, line 3 the flags.
std::string CourseReplyBody(const CourseRecord& course, const std::string& proof, bool withFlags)
{
    std::string body = (proof.empty() ? std::string("-") : proof) + "\n" + ToCp936(course.name) + kSep +
                       ToCp936(course.teacher) + "\n";
    if (withFlags)
        body += std::to_string(course.initialPassword ? 0x10 : 0) + "\n";
    return body;
}

HttpResponse GetCourseList(const HttpRequest& request, const CourseData& data)
{
    const long province = LongParam(request, "Province");
    const std::string school = FromCp936(request.Param("SchoolName").value_or(""));
    std::string body;
    for (const CourseRecord& course : data.CoursesOf(province, school))
        body += std::to_string(course.id) + kSep + ToCp936(course.name) + kSep + ToCp936(course.teacher) + "\n";
    return Reply("GetCourseList", true, 0, body);
}

HttpResponse CheckPassword(const HttpRequest& request, const CourseData& data)
{
    const CourseRecord course = CourseOf(request, data);
    const RequestValue password = ValueParam(request, "Password", data);
    if (password.md5Hex != StoredDigest(course))
        return Reply("CheckPassword", true, 0, CourseReplyBody(course, "", true));
    g_grants[course.id] = std::chrono::steady_clock::now();
    const std::string proof = MakeServerProof(password.tickCount, password.randomValue, data.ProofText());
    return Reply("CheckPassword", true, 0, CourseReplyBody(course, proof, true));
}

HttpResponse EditPassword(const HttpRequest& request, const CourseData& data)
{
    CourseRecord course = CourseOf(request, data);
    const RequestValue password = ValueParam(request, "Password", data);
    const std::string digest = ToLowerAscii(request.Param("New").value_or(""));
    if (digest.size() != 32 || digest.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw ReplyFailure{kParameterError};
    if (password.md5Hex != StoredDigest(course))
        return Reply("EditPassword", true, 0, CourseReplyBody(course, "", false));
    data.SetPasswordDigest(course.id, digest);
    const std::string proof = MakeServerProof(password.tickCount, password.randomValue, data.ProofText());
    return Reply("EditPassword", true, 0, CourseReplyBody(course, proof, false));
}

HttpResponse CheckCourseInfo(const HttpRequest& request, const CourseData& data)
{
    const CourseRecord course = CourseOf(request, data);
    const int type = static_cast<int>(LongParam(request, "Type"));
    const long count = LongParam(request, "Count");
    const long changed = LongParam(request, "Changed");
    const double size = DoubleParam(request, "Size");
    const RequestValue key = ValueParam(request, "Key", data);

    // The course holds as the client knows it only while its names are the server's.
    bool accepted = key.md5Hex == MD5HexOfBytes(ToCp936(course.name) + kSep + ToCp936(course.teacher));
    if (accepted && course.askPassword && type == 264) {
        const auto grant = g_grants.find(course.id);
        accepted = grant != g_grants.end() && std::chrono::steady_clock::now() - grant->second < kGrantLifetime;
        if (grant != g_grants.end())
            g_grants.erase(grant);
    }
    data.LogCheck(course.id, type, count, changed, size, accepted);
    const std::string body = accepted ? MakeServerProof(key.tickCount, key.randomValue, data.ProofText()) : "0";
    return Reply("CheckCourseInfo", true, 0, body);
}

HttpResponse CourseMgr(const HttpRequest& request, ServerContext& context)
{
    const auto found = Commands().find(ToLowerAscii(request.command));
    if (found == Commands().end())
        // The unknown name is not echoed: it arrives decoded and could carry line breaks into the headers.
        return Reply("CourseMgr", false, kParameterError, "");
    return found->second(request, context);
}

// A course command under the data lock, its failures turned into replies.
PageHandler Locked(HttpResponse (*command)(const HttpRequest&, const CourseData&), const char* operation)
{
    return [command, operation](const HttpRequest& request, ServerContext& context) {
        std::lock_guard lock(g_mutex);
        try {
            return command(request, CourseData(context.data));
        } catch (const ReplyFailure& failure) {
            return Reply(operation, false, failure.code, "");
        } catch (const CException& failure) {
            return Reply(operation, false, 64, ToCp936CharRefs(failure.what()));
        }
    };
}

}  // namespace

void AddCourseMgrCommand(const std::string& command, PageHandler handler)
{
    Commands()[ToLowerAscii(command)] = std::move(handler);
}

void AddCourseMgrPages(PageRegistry& pages)
{
    AddCourseMgrCommand("GetCourseList", Locked(GetCourseList, "GetCourseList"));
    AddCourseMgrCommand("CheckPassword", Locked(CheckPassword, "CheckPassword"));
    AddCourseMgrCommand("EditPassword", Locked(EditPassword, "EditPassword"));
    AddCourseMgrCommand("CheckCourseInfo", Locked(CheckCourseInfo, "CheckCourseInfo"));
    pages.Add(kCourseMgrPage, CourseMgr);
}

}  // namespace Tamrovel::CourseServer
