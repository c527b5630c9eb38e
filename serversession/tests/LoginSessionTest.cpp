// ctest-labels: courseserver sitecomposer
// The Login.dll client against tools/courseserver: the session's life, the course list, every
// code of the error table, values that must stay values, and the reply check itself.
#include "serversession/LoginSession.h"

#include "support/LoginServer.h"

#include "foundation/Exception.h"
#include "foundation/HttpClient.h"
#include "foundation/MD5Digest.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

using Tamrovel::CRunException;

namespace {

// Returns the text of the CRunException the call throws, or "(nothing thrown)", so a call that
// does not throw shows up as a string mismatch in EXPECT_EQ. Exceptions of other types are not
// caught.
std::string ThrownText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CRunException& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// Whether the server still knows the session (a raw request, outside the client under test).
bool ServerKnowsSession(const std::string& url, long id)
{
    Tamrovel::Net::CHttpClient client;
    // Sends RefreshSession for the id straight to the server; only a reply header "Successful: 1"
    // counts as a known session, and any refusal counts as unknown.
    client.Request((url + "ISAPI/Login.dll?RefreshSession?SessionId=" + std::to_string(id)).c_str(),
                   Tamrovel::Net::CHttpClient::requestGet, "test");
    return client.GetResponseHeaders().find("Successful: 1") != std::string::npos;
}

// gtest builds a new fixture, and so a new CLoginServer, for every TEST_F below.
class LoginSessionTest : public ::testing::Test {
protected:
    CLoginServer server;
};

TEST_F(LoginSessionTest, OpenLogInListCoursesInServerOrderAndClose)
{
    CLoginSession session(server.Url());
    // A successful OpenSession returns a positive id and keeps it together with a positive
    // challenge.
    const long id = session.OpenSession(CLoginServer::School);
    EXPECT_GT(id, 0);
    EXPECT_EQ(session.GetSessionId(), id);
    EXPECT_GT(session.GetChallenge(), 0);

    // Users.ini gives teacher the courses "102,101", and the list keeps that order rather than
    // sorting by id.
    const auto courses = session.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
    ASSERT_EQ(courses.size(), 2u);
    EXPECT_EQ(courses[0].Id, 102);
    EXPECT_EQ(courses[0].Name, "高等数学");
    EXPECT_EQ(courses[0].TeacherName, "李老师");
    EXPECT_EQ(courses[1].Id, 101);
    EXPECT_EQ(courses[1].Name, "大学物理");

    session.EnterCourse(101);
    session.RefreshSession();
    EXPECT_TRUE(ServerKnowsSession(server.Url(), id));
    // After the close the id reads 0, whereas a refused OpenSession leaves -1, as the error-table
    // test checks.
    session.CloseSession();
    EXPECT_EQ(session.GetSessionId(), 0);
    EXPECT_FALSE(ServerKnowsSession(server.Url(), id));
    // Closed: nothing more is sent, so nothing can fail.
    session.CloseSession();
    // A second close and a refresh on the closed session must return without throwing.
    session.RefreshSession();
}

TEST_F(LoginSessionTest, UserNameWithAmpersandAndHashStaysOneValue)
{
    // Both the name and the password carry "&" and "#", which would split or cut a query string;
    // the login only succeeds if each travels as one value.
    const auto courses = FetchUserCourses(server.Url(), CLoginServer::School, "a&b #c", "p&q");
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0].Id, 101);
    // The part after "&" must not log in as a user of its own.
    server.SetUserValue("a", "Password", Tamrovel::MD5HexOfBytes("p"));
    // With user "a" given the password "p", a wrong password for "a&b #c" must still be refused
    // rather than logging in as "a".
    EXPECT_EQ(ThrownText([&] { FetchUserCourses(server.Url(), CLoginServer::School, "a&b #c", "wrong"); }),
              "对不起，用户名或者密码错误！");
}

TEST_F(LoginSessionTest, AnInstallationWithoutASchoolNameLogsIn)
{
    // A school name is a setting of the installation: empty is a name like any other.
    server.SetUserValue("teacher", "School", "");
    // With teacher's school set to "", logging in with the empty school works and logging in with
    // the fixture's school fails, so the school is matched exactly.
    const auto courses = FetchUserCourses(server.Url(), "", "teacher", "secret1");
    EXPECT_EQ(courses.size(), 2u);
    EXPECT_EQ(ThrownText([&] { FetchUserCourses(server.Url(), CLoginServer::School, "teacher", "secret1"); }),
              "对不起，用户名或者密码错误！");
}

TEST_F(LoginSessionTest, FailedLogInClosesTheSession)
{
    long id = 0;
    {
        CLoginSession session(server.Url());
        // The closer ends the session when the block is left; the check inside the block shows
        // that a failed Login on its own leaves the session known to the server.
        CLoginSessionCloser closer(session);
        id = session.OpenSession(CLoginServer::School);
        EXPECT_EQ(ThrownText([&] { session.Login("teacher", CLoginSession::MakePasswordDigest("wrong")); }),
                  "对不起，用户名或者密码错误！");
        EXPECT_TRUE(ServerKnowsSession(server.Url(), id));
    }
    EXPECT_FALSE(ServerKnowsSession(server.Url(), id));
}

TEST_F(LoginSessionTest, EveryErrorCodeOfTheTable)
{
    // Each code OpenSession may be refused with and the text the client throws for it; 128, -3 and
    // 77 all fall back to the generic server-error text.
    const struct {
        int code;
        const char* text;
    } table[] = {
        {1, "对不起，HTTP代理出错！"},
        {2, "对不起，页面参数错误！"},
        {4, "对不起，无法打开服务器端数据库，请您与系统管理员联系！"},
        {8, "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！"},
        {48, "对不起，用户名或者密码错误！"},
        {49, "对不起，无法访问此课程，请您与系统管理员联系！"},
        {50, "对不起，无法在服务器端建立连接，请您与系统管理员联系！"},
        {64, "服务器维护中，请稍后再试"},
        {256, "对不起，无效的连接或连接已超时，请您重新登录后再进行操作！"},
        {512, "对不起，您无权进行此操作，请您与系统管理员联系！"},
        {128, "对不起，服务器出错，请您与系统管理员联系！"},
        {-3, "对不起，服务器出错，请您与系统管理员联系！"},
        {77, "对不起，服务器出错，请您与系统管理员联系！"},
    };
    for (const auto& row : table) {
        // Only code 64 carries a text from the server, which becomes the message; the other codes
        // send none, and their text comes from the client's table.
        server.Refuse("OpenSession", row.code, row.code == 64 ? row.text : "");
        CLoginSession session(server.Url());
        EXPECT_EQ(ThrownText([&] { session.OpenSession(CLoginServer::School); }), row.text) << row.code;
        // A refused OpenSession leaves the session id at -1.
        EXPECT_EQ(session.GetSessionId(), -1);
    }
    // Code 64 without a text of the server's own still says something.
    for (const char* body : {"", " \r\n"})
        EXPECT_EQ(CServerSession::ErrorText(64, body), "对不起，服务器出错，请您与系统管理员联系！");
    // The code travels with the text: an expired session can be told from other failures.
    server.Refuse("OpenSession", 0);
    // Code 0 makes OpenSession answer normally again, so this session opens and logs in.
    CLoginSession session(server.Url());
    session.OpenSession(CLoginServer::School);
    session.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
    server.Refuse("RefreshSession", 256);
    // Catching CServerReplyException, which carries Code(), shows that the numeric code 256
    // survives alongside the text.
    try {
        session.RefreshSession();
        ADD_FAILURE() << "no exception";
    } catch (const CServerReplyException& e) {
        EXPECT_EQ(e.Code(), 256);
    }
}

TEST_F(LoginSessionTest, ServerRefusalsOfItsOwn)
{
    // A session the server does not know, a course the user may not enter, a log-in for another school.
    CLoginSession session(server.Url());
    session.OpenSession(CLoginServer::School);
    session.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
    // Teacher is limited to course 102 after the first session has logged in; the second session
    // logs in afterwards, so course 101 gives the code-49 text and the unknown course 999 gives
    // the code-8 text.
    server.SetUserValue("teacher", "Courses", "102");
    CLoginSession other(server.Url());
    other.OpenSession(CLoginServer::School);
    other.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
    EXPECT_EQ(ThrownText([&] { other.EnterCourse(101); }), "对不起，无法访问此课程，请您与系统管理员联系！");
    EXPECT_EQ(ThrownText([&] { other.EnterCourse(999); }), "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！");
    session.CloseSession();

    CLoginSession foreign(server.Url());
    // A session opened for another school makes teacher's correct password fail with the same text
    // as a wrong one.
    foreign.OpenSession("别的学校");
    EXPECT_EQ(ThrownText([&] { foreign.Login("teacher", CLoginSession::MakePasswordDigest("secret1")); }),
              "对不起，用户名或者密码错误！");

    // The Refuse key in Users.ini makes the server refuse this user with 512; after it is set back
    // to 0, the user without courses gets an empty list rather than an error.
    server.SetUserValue("empty", "Refuse", "512");
    EXPECT_EQ(ThrownText([&] { FetchUserCourses(server.Url(), CLoginServer::School, "empty", "none"); }),
              "对不起，您无权进行此操作，请您与系统管理员联系！");
    server.SetUserValue("empty", "Refuse", "0");
    EXPECT_TRUE(FetchUserCourses(server.Url(), CLoginServer::School, "empty", "none").empty());
}

TEST(ServerSession, AddressKeepsHttpAndHttps)
{
    const struct {
        const char* given;
        const char* base;
    } cases[] = {
        {"127.0.0.1:8080", "http://127.0.0.1:8080/"},
        {"http://server/course/", "http://server/course/"},
        {"https://server", "https://server/"},
        {"", "http://"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CServerSession(c.given).GetServerUrl(), c.base) << c.given;
}

TEST(ServerSession, ReplyHeadersAsTheCheckReadsThem)
{
    std::string operation;
    bool successful = true;
    long code = -7;
    long length = -1;
    // "Successful: 10" counts as success; the code keeps its -7 because no Error Code header is
    // given, so fields that are absent stay untouched; the length is read because a pointer is
    // passed.
    EXPECT_TRUE(CServerSession::ParseReplyHeaders(
        "HTTP/1.0 200 OK\r\nOperation Type: Login\r\nSuccessful: 10\r\nContent-Length: 12\r\n\r\n", operation,
        successful, code, &length));
    EXPECT_EQ(operation, "Login");
    EXPECT_TRUE(successful);
    EXPECT_EQ(code, -7);
    EXPECT_EQ(length, 12);
    // A null length pointer is allowed; the function returns false and reads the error code 48
    // when Successful is 0.
    EXPECT_FALSE(CServerSession::ParseReplyHeaders("HTTP/1.0 200 OK\r\nSuccessful: 0\r\nError Code: 48\r\n", operation,
                                                   successful, code, nullptr));
    EXPECT_FALSE(successful);
    EXPECT_EQ(code, 48);
}

TEST(ServerSession, ReplyWithoutSuccessLineOrErrorCodeIsAFailure)
{
    // Replies the test page of the server makes as asked: without success line, unsuccessful
    // without a code, unsuccessful with code 0, and one without an operation.
    Tamrovel::Testing::CourseServer server;
    const std::string failure = "对不起，服务器出错，请您与系统管理员联系！";
    CServerSession session(server.BaseUrl());
    // The test/reply page builds reply headers from the query: only an operation, ok=1 and code 0
    // return the body, while ok=0 with code 0, a reply without an operation and the echo page all
    // throw the generic failure.
    EXPECT_EQ(session.SendRequest(server.Url("test/reply?op=Login&ok=1&code=0&body=x")), "x");
    EXPECT_EQ(ThrownText([&] { session.SendRequest(server.Url("test/reply?op=Login&ok=0&code=0&body=x")); }), failure);
    EXPECT_EQ(ThrownText([&] { session.SendRequest(server.Url("test/reply?ok=1&code=0&body=x")); }), failure);
    EXPECT_EQ(ThrownText([&] { session.SendRequest(server.Url("test/echo?x=1")); }), failure);
}

TEST(ServerSession, CourseListLines)
{
    // The fields of a course line are id, extra, name and teacher; the name and teacher arrive in
    // CP936 and are compared with plain literals.
    const auto courses = CLoginSession::ParseCourseList(std::string("12\x07x\x07") + Tamrovel::ToCp936("物理") +
                                                        "\x07" + Tamrovel::ToCp936("王") + "\r\n");
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0].Id, 12);
    EXPECT_EQ(courses[0].Extra, "x");
    EXPECT_EQ(courses[0].Name, "物理");
    EXPECT_EQ(courses[0].TeacherName, "王");
    EXPECT_TRUE(CLoginSession::ParseCourseList("").empty());
    // A line with only three fields throws the course-list text instead of being skipped.
    EXPECT_EQ(ThrownText([] { CLoginSession::ParseCourseList("12\x07x\x07only three\n"); }),
              "对不起，无法获取课程列表，请您与系统管理员联系！");
}

TEST(ServerSession, LoginDigestMixesChallengeAndSchool)
{
    const std::string password = Tamrovel::MD5HexOfBytes("secret1");
    // The password digest is the MD5 hex of the password; the login digest is the MD5 of that hex,
    // the challenge in decimal (here "-5") and the school in CP936, joined in that order.
    EXPECT_EQ(CLoginSession::MakePasswordDigest("secret1"), password);
    EXPECT_EQ(CLoginSession::MakeLoginDigest(password, -5, "砚湖大学"),
              Tamrovel::MD5HexOfBytes(password + "-5" + Tamrovel::ToCp936("砚湖大学")));
}

}  // namespace
