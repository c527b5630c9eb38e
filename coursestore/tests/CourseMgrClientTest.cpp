// ctest-labels: courseserver
#include "coursestore/CourseMgrClient.h"
#include "coursestore/InvalidLogException.h"
#include "foundation/Exception.h"
#include "foundation/HttpClient.h"
#include "foundation/ServerValues.h"
#include "foundation/Text.h"

#include "support/SessionKit.h"

#include <gtest/gtest.h>

#include <string>

using Tamrovel::CRunException;

namespace {

// A client whose requests use fixed numbers and the built-in shared values.
class CFixedClient : public CCourseMgrClient {
public:
    // Pointing the settings file at a path that cannot exist keeps local settings out of the
    // requests. The default URL is used only by tests that never send anything.
    explicit CFixedClient(const std::string& url = "http://127.0.0.1:1/")
    {
        SetSettingsFile("/nonexistent/AppInfo.ini");
        SetServerURL(url);
    }

protected:
    // Overriding both hooks makes every request carry the same tick and random value, so requests
    // and their proofs repeat exactly from run to run.
    unsigned TakeTickCount() override { return 123456; }
    unsigned TakeRandomValue() override { return 4321; }
};

// Builds the proof line a reply must start with for a given tick and random pair, using the
// default proof text; ParseCourseReply checks the reply's first line against this.
std::string Proof(unsigned tick, unsigned random)
{
    return Tamrovel::MakeServerProof(tick, random, Tamrovel::kDefaultProofText);
}

// Reply text travels as CP936, so expected Chinese names are converted before being put into a
// fake reply body, and parsing converts them back.
std::string Cp936(const std::string& text)
{
    return Tamrovel::ToCp936(text);
}

}  // namespace

TEST(CourseMgrClient, ServerAddressGetsSchemeAndSlashButNoOtherScheme)
{
    const struct {
        const char* url;
        const char* base;
    } cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080/"}, {"http://server/course/", "http://server/course/"},
        {"http://server", "http://server/"},          {"HTTP://Server", "http://Server/"},
        {"server/a?b://c", "http://server/a?b://c/"},
    };
    for (const auto& c : cases) {
        CCourseMgrClient client;
        client.SetServerURL(c.url);
        EXPECT_EQ(client.GetServerURL(), c.base) << c.url;
    }
    // Any other scheme throws a message quoting the URL, and the client keeps an empty base
    // address rather than the rejected one.
    for (const char* url : {"https://server/", "ftp://server", "file:///etc/"}) {
        CCourseMgrClient client;
        try {
            client.SetServerURL(url);
            ADD_FAILURE() << url;
        } catch (const CRunException& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "服务器地址“" + std::string(url) + "”不是以“http://”开头的地址，请您重新设置服务器地址。");
        }
        EXPECT_EQ(client.GetServerURL(), "");
    }
}

TEST(CourseMgrClient, CourseReplyTakesNamesOnlyWithItsProof)
{
    CFixedClient client;
    CourseInfo course{5, "旧名", "旧教师"};
    int flags = -1;
    // The reply has a proof line, then a line with name and teacher name split by BEL, then an
    // optional flags line.
    const std::string names = "\n" + Cp936("新名") + "\x07" + Cp936("新教师") + "\r\n";

    // Line 2 well formed but the proof differs: nothing taken, false.
    EXPECT_FALSE(client.ParseCourseReply(course, &flags, Proof(1, 2) + names + "16", 1, 3));
    EXPECT_EQ(course.Name, "旧名");
    EXPECT_EQ(course.TeacherName, "旧教师");

    // The proof matches: names taken; two lines give flags 0, a third line its number.
    EXPECT_TRUE(client.ParseCourseReply(course, &flags, Proof(1, 2) + names, 1, 2));
    EXPECT_EQ(course.Name, "新名");
    EXPECT_EQ(course.TeacherName, "新教师");
    EXPECT_EQ(flags, 0);
    EXPECT_TRUE(client.ParseCourseReply(course, &flags, Proof(1, 2) + names + "16\n", 1, 2));
    EXPECT_EQ(flags, 16);
    // A null flags pointer is allowed; only the names are taken.
    EXPECT_TRUE(client.ParseCourseReply(course, nullptr, Proof(1, 2) + names, 1, 2));
    // Line breaks never reach the names (and so never a project file).
    EXPECT_TRUE(client.ParseCourseReply(course, nullptr,
                                        Proof(1, 2) + "\n" + Cp936("新\r名") + "\x07\r" + Cp936("教师"), 1, 2));
    // Each CR inside the fields is dropped, so 新\r名 becomes 新名 and the leading CR before the
    // teacher name disappears.
    EXPECT_EQ(course.Name, "新名");
    EXPECT_EQ(course.TeacherName, "教师");

    // An empty body has no proof line, so it counts as a mismatch and returns false. A matching
    // proof followed by a missing or incomplete names line throws instead.
    EXPECT_FALSE(client.ParseCourseReply(course, &flags, "", 1, 2));
    for (const std::string& body : {Proof(1, 2), Proof(1, 2) + "\nonlyname", Proof(1, 2) + "\n\n"}) {
        try {
            client.ParseCourseReply(course, &flags, body, 1, 2);
            ADD_FAILURE() << body;
        } catch (const CRunException& failure) {
            EXPECT_STREQ(failure.what(), "对不起，无法获取课程信息，请您与系统管理员联系！");
        }
    }
}

class CourseMgrClientServer : public ::testing::Test {
protected:
    // Each fixture test gets a fresh CSessionKit, whose server and course data answer the client's
    // requests and can be inspected afterwards.
    std::string Base() { return kit.Server().BaseUrl(); }

    CSessionKit kit;
};

TEST_F(CourseMgrClientServer, CourseListOfASchoolInOrder)
{
    CFixedClient client(Base());
    const auto courses = client.GetCourseList(CSessionKit::Province, CSessionKit::School);
    ASSERT_EQ(courses.size(), 3u);
    EXPECT_EQ(courses[0].Id, 101);
    EXPECT_EQ(courses[0].Name, "大学物理");
    EXPECT_EQ(courses[0].TeacherName, "王老师");
    EXPECT_EQ(courses[1].Id, 102);
    EXPECT_EQ(courses[2].Id, 104);
    // A different province with the same school gives an empty list, not an error.
    EXPECT_TRUE(client.GetCourseList(12, CSessionKit::School).empty());
    // A school name is one parameter, whatever it holds.
    EXPECT_TRUE(client.GetCourseList(CSessionKit::Province, "砚湖大学&Province=11").empty());
}

TEST(CourseMgrClient, CourseListLinesNeedThreeFields)
{
    const std::string bel = "\x07";
    // Lines may end in CRLF or LF. The first field is the integer id, and the other two are CP936
    // text converted back.
    const auto courses = CCourseMgrClient::ParseCourseList("7" + bel + Cp936("语文") + bel + Cp936("张") + "\r\n12" +
                                                           bel + "b" + bel + "c\n");
    ASSERT_EQ(courses.size(), 2u);
    EXPECT_EQ(courses[0].Id, 7);
    EXPECT_EQ(courses[0].Name, "语文");
    EXPECT_EQ(courses[0].TeacherName, "张");
    EXPECT_EQ(courses[1].Id, 12);
    EXPECT_EQ(courses[1].TeacherName, "c");
    // An empty body is an empty list, but a single line with fewer than three fields fails the
    // whole list rather than being skipped.
    EXPECT_TRUE(CCourseMgrClient::ParseCourseList("").empty());
    try {
        CCourseMgrClient::ParseCourseList("1" + bel + "a" + bel + "b\n2" + bel + "c\n");
        ADD_FAILURE();
    } catch (const CRunException& failure) {
        EXPECT_STREQ(failure.what(), "对不起，无法获取课程列表，请您与系统管理员联系！");
    }
}
TEST_F(CourseMgrClientServer, PasswordCheckAndChange)
{
    CFixedClient client(Base());
    CourseInfo course{102, "旧名", "旧师"};
    int flags = -1;
    // A wrong password returns false and leaves the course untouched. The right one refreshes the
    // names from the server and reports the initial-password flag.
    EXPECT_FALSE(client.CheckPassword(course, "wrong", &flags));
    EXPECT_EQ(course.Name, "旧名");
    EXPECT_TRUE(client.CheckPassword(course, "secret2", &flags));
    EXPECT_EQ(course.Name, "高等数学");
    EXPECT_EQ(course.TeacherName, "李老师");
    EXPECT_EQ(flags, CCourseMgrClient::FlagInitialPassword);

    EXPECT_FALSE(client.EditPassword(course, "wrong", "newpass1"));
    // The server stores a digest: a refused change leaves the old password's digest, and an
    // accepted one stores the new password's.
    EXPECT_EQ(kit.GetCourseValue(102, "Password"), PasswordDigest("secret2"));
    EXPECT_TRUE(client.EditPassword(course, "secret2", "newpass1"));
    EXPECT_EQ(kit.GetCourseValue(102, "Password"), PasswordDigest("newpass1"));
    EXPECT_TRUE(client.CheckPassword(course, "newpass1", &flags));
    // After a change, the initial-password flag is no longer set.
    EXPECT_EQ(flags, 0);
}

TEST_F(CourseMgrClientServer, CourseCheckHoldsWhileTheNamesAreTheServers)
{
    CFixedClient client(Base());
    CourseInfo course{101, "大学物理", "王老师"};
    // The check passes while the client's names equal the server's; changing the local name makes
    // the next check fail.
    EXPECT_TRUE(client.CheckCourseInfo(course, CCourseMgrClient::CheckAtClose, 4, 3, 1234.5));
    course.Name = "旧的名字";
    EXPECT_FALSE(client.CheckCourseInfo(course, CCourseMgrClient::CheckPeriodic, -1, -1, -1.0));
    // Both checks are logged in order. The -1 unknown values are passed through unchanged, and the
    // failed check's row ends in 0.
    EXPECT_EQ(kit.CheckLog(), (std::vector<std::string>{"101,520,4,3,1234.500000,1", "101,8,-1,-1,-1.000000,0"}));

    CourseInfo refused{104, "停用课程", "钱老师"};
    try {
        // The server refuses course 104 with the not-authorized message.
        client.CheckCourseInfo(refused, CCourseMgrClient::CheckAtOpen, -1, -1, -1.0);
        ADD_FAILURE();
    } catch (const CRunException& failure) {
        EXPECT_STREQ(failure.what(), "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！");
    }
    kit.SetCourseValue(104, "Refuse", "16");
    // Once its Refuse value is 16, the same refusal surfaces as a CInvalidLogException instead.
    EXPECT_THROW(client.CheckCourseInfo(refused, CCourseMgrClient::CheckAtOpen, -1, -1, -1.0), CInvalidLogException);
    CourseInfo unknown{999, "无", "无"};
    // An id with no course at all also throws CRunException.
    EXPECT_THROW(client.CheckCourseInfo(unknown, CCourseMgrClient::CheckAtOpen, -1, -1, -1.0), CRunException);
}

TEST_F(CourseMgrClientServer, ARequestWithoutItsValueIsAParameterError)
{
    CFixedClient client(Base());
    try {
        // SendRequest sends this URL unchanged. Without the value the server needs, the reply is
        // the page-parameter error.
        client.SendRequest(Base() + "ISAPI/CourseMgr.dll?CheckPassword?CourseId=101&Password=notavalue");
        ADD_FAILURE();
    } catch (const CRunException& failure) {
        EXPECT_STREQ(failure.what(), "对不起，页面参数错误！");
    }
}

TEST_F(CourseMgrClientServer, AnUnknownCommandCannotAddHeaderLines)
{
    Tamrovel::Net::CHttpClient http;
    // The command name carries an encoded CRLF and a header. The server must not echo it into the
    // response headers, and reports error code 2 instead.
    http.Request(kit.Server().Url("ISAPI/CourseMgr.dll?X%0D%0AInjected:%201?").c_str(),
                 Tamrovel::Net::CHttpClient::requestGet, "TamrovelAgent");
    const std::string headers = http.GetResponseHeaders();
    EXPECT_EQ(headers.find("\r\nInjected: 1"), std::string::npos) << headers;
    EXPECT_NE(headers.find("\r\nError Code: 2\r\n"), std::string::npos) << headers;
}

TEST_F(CourseMgrClientServer, RepliesOfTheConventionReachTheCaller)
{
    CFixedClient client(Base());
    // The test route answers in the usual reply convention; with ok=1 the body reaches the caller
    // as it is.
    EXPECT_EQ(client.SendRequest(kit.Server().Url("test/reply?op=GetCourseList&ok=1&body=abc")), "abc");
    try {
        // With ok=0, the client maps a known code to a fixed message; code 17 gives the
        // concurrent-use message.
        client.SendRequest(kit.Server().Url("test/reply?op=X&ok=0&code=17"));
        ADD_FAILURE();
    } catch (const CRunException& failure) {
        EXPECT_STREQ(failure.what(), "对不起，多人无法同时使用本课程！");
    }
    try {
        // For code 64, the server's CP936 body, converted back, becomes the message itself.
        client.SendRequest(kit.Server().Url("test/reply?op=X&ok=0&code=64&body=" +
                                            Tamrovel::Net::CHttpClient::UrlEncode(Cp936("服务器维护中"))));
        ADD_FAILURE();
    } catch (const CRunException& failure) {
        EXPECT_STREQ(failure.what(), "服务器维护中");
    }
    // Code 0 on a failed reply still throws. A non-200 HTTP status throws the HTTP client's own
    // exception type instead.
    EXPECT_THROW(client.SendRequest(kit.Server().Url("test/reply?op=X&ok=0&code=0")), CRunException);
    EXPECT_THROW(client.SendRequest(kit.Server().Url("test/status?code=404")), Tamrovel::Net::CHttpClientException);
}
