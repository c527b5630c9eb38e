/*
 * Turns the raw headers and body of a course-server reply into a CourseServerReply, and turns a
 * failed reply into an exception. Parse scans the header lines for three prefixes. ThrowIfFailed
 * judges the result through IsSuccess and FailureCode, then maps the code to the user's text
 * through CourseServerErrorText. Lines and Fields cut the body for callers that read data.
 */
#include "coursestore/CourseServerReply.h"

#include "coursestore/InvalidLogException.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <climits>

using namespace Tamrovel;

namespace {

constexpr std::string_view OperationPrefix = "Operation Type: ";
constexpr std::string_view SuccessfulPrefix = "Successful: ";
constexpr std::string_view ErrorCodePrefix = "Error Code: ";

}  // namespace

CourseServerReply CourseServerReply::Parse(std::string_view rawHeaders, std::string body)
{
    CourseServerReply reply;
    reply.Body = std::move(body);
    for (std::string_view line : SplitLines(rawHeaders)) {
        if (line.starts_with(OperationPrefix)) {
            reply.Operation = std::string(line.substr(OperationPrefix.size()));
        } else if (line.starts_with(SuccessfulPrefix)) {
            reply.HasSuccessful = true;
            // Only the character right after the prefix counts: "Successful: 10" reads as true,
            // and "Successful: " alone reads as false.
            reply.Successful = line.size() > SuccessfulPrefix.size() && line[SuccessfulPrefix.size()] == '1';
        } else if (line.starts_with(ErrorCodePrefix)) {
            reply.HasErrorCode = true;
            // A code beyond int stays beyond the table instead of wrapping onto one of its codes.
            const long code = LeadingLong(line.substr(ErrorCodePrefix.size()));
            // For example, "Error Code: 99999999999" gives INT_MAX, which falls through to the
            // default text.
            reply.Code = code < INT_MIN || code > INT_MAX ? INT_MAX : static_cast<int>(code);
        }
    }
    return reply;
}

std::string CourseServerErrorText(int code, std::string_view body)
{
    switch (code) {
    case CourseServerReply::ErrorHttpProxy:
        return "对不起，HTTP代理出错！";
    case CourseServerReply::ErrorParameter:
        return "对不起，页面参数错误！";
    case CourseServerReply::ErrorServerDatabase:
        return "对不起，无法打开服务器端数据库，请您与系统管理员联系！";
    case CourseServerReply::ErrorNoCourse:
        return "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！";
    case CourseServerReply::ErrorCourseInUse:
        return "对不起，多人无法同时使用本课程！";
    case CourseServerReply::ErrorServerText:
        // The server's own explanation is shown, converted from CP936.
        return FromCp936(body);
    default:
        // Also code 0: a reply that reports failure without saying why is still a failure.
        return "对不起，服务器出错，请您与系统管理员联系！";
    }
}

void CourseServerReply::ThrowIfFailed() const
{
    if (IsSuccess())
        return;
    const int code = FailureCode();
    // Checked before the text lookup, because code 16 has no entry there and would otherwise get
    // the generic text.
    if (code == ErrorInvalidLog)
        throw CInvalidLogException();
    throw CRunException(CourseServerErrorText(code, Body));
}

std::vector<std::string> CourseServerReply::Lines() const
{
    return SplitLines(Body);
}

std::vector<std::string> CourseServerReply::Fields(std::string_view line)
{
    return SplitString(line, FieldSeparator);
}
