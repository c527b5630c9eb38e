#include "coursestore/CourseServerReply.h"
#include "coursestore/InvalidLogException.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <string>

using Tamrovel::CRunException;

namespace {

std::string Headers(const std::string& lines)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n" + lines + "\r\n";
}

// The text a reply throws, "" when it throws nothing, "invalid-log" for the session exception.
std::string Outcome(const std::string& headerLines, const std::string& body = "body")
{
    try {
        CourseServerReply::Parse(Headers(headerLines), body).ThrowIfFailed();
        return "";
    } catch (const CInvalidLogException&) {
        return "invalid-log";
    } catch (const CRunException& failure) {
        return failure.what();
    }
}

}  // namespace

TEST(CourseServerReply, ReadsTheThreeStatusLinesLastOneWinning)
{
    const auto reply = CourseServerReply::Parse(
        Headers("Operation Type: First\r\nOperation Type: GetCourseList\r\nSuccessful: 0\r\nSuccessful: 1\r\n"
                "Error Code:    17\r\nX-Operation Type: other\r\n"),
        "a\x07"
        "b\r\nc\n");
    EXPECT_EQ(reply.Operation, "GetCourseList");
    EXPECT_TRUE(reply.IsSuccess());
    EXPECT_EQ(reply.Code, 17);
    EXPECT_EQ(reply.Lines(), (std::vector<std::string>{"a\x07"
                                                       "b",
                                                       "c"}));
    EXPECT_EQ(CourseServerReply::Fields(reply.Lines()[0]), (std::vector<std::string>{"a", "b"}));
}

TEST(CourseServerReply, FailuresThrowTheTextsOfTheErrorTable)
{
    const std::string serverError = "对不起，服务器出错，请您与系统管理员联系！";
    const struct {
        const char* lines;
        std::string expected;
    } cases[] = {
        {"Operation Type: GetCourseList\r\nSuccessful: 1\r\n", ""},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 1\r\n", "对不起，HTTP代理出错！"},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 2\r\n", "对不起，页面参数错误！"},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 4\r\n",
         "对不起，无法打开服务器端数据库，请您与系统管理员联系！"},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 8\r\n",
         "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！"},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 16\r\n", "invalid-log"},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 17\r\n", "对不起，多人无法同时使用本课程！"},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 3\r\n", serverError},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 65\r\n", serverError},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: -8\r\n", serverError},
        // A code beyond the range of int is none of the table's codes, not the one it wraps to.
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 4294967312\r\n", serverError},
        {"Operation Type: X\r\nSuccessful: 0\r\nError Code: 4294967313\r\n", serverError},
        // Without an operation the reply fails with 128, whatever else it says.
        {"Successful: 1\r\nError Code: 0\r\n", serverError},
        {"Operation Type: \r\nSuccessful: 1\r\n", serverError},
        // A failure that gives no code, and a reply without a success line, are failures too.
        {"Operation Type: X\r\nSuccessful: 0\r\n", serverError},
        {"Operation Type: X\r\nError Code: 0\r\n", serverError},
        {"Operation Type: X\r\nSuccessful: 2\r\n", serverError},
        // The prefixes count only at the start of a line and with their case.
        {"Operation Type: X\r\nsuccessful: 1\r\n", serverError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outcome(c.lines), c.expected) << c.lines;
}

TEST(CourseServerReply, Code64ShowsTheServersOwnText)
{
    EXPECT_EQ(Outcome("Operation Type: X\r\nSuccessful: 0\r\nError Code: 64\r\n", Tamrovel::ToCp936("课程已被锁定")),
              "课程已被锁定");
}
