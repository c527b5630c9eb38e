// ctest-labels: sync courseserver
#include "sync/coursemirror/CourseMgrSession.h"
#include "sync/coursemirror/MirrorCommandLine.h"

#include "support/SiteServer.h"

#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action and returns the what() text of the std::exception it throws, or "(nothing
// thrown)" when it returns normally, so each table can compare exact messages.
std::string ThrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return "(nothing thrown)";
}

// Each reply code maps to its own message. Codes 50, 256, 512, 128 and -3 all get the generic
// server failure. Code 64 passes on the server's own text, which is handed in as CP936 and
// expected back as UTF-8.
TEST(CourseMgrSessionTable, ErrorTableB)
{
    const struct {
        long code;
        const char* text;
    } rows[] = {
        {1, "对不起，HTTP代理出错！"},
        {2, "对不起，页面参数错误！"},
        {4, "对不起，无法打开服务器端数据库，请您与系统管理员联系！"},
        {8, "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！"},
        {17, "对不起，多人无法同时使用本课程！"},
        {18, "对不起，同时在线课程数量过多，请您稍后再试！"},
        {48, "对不起，用户名或者密码错误！"},
        {49, "对不起，无法在服务器端建立连接，请您与系统管理员联系！"},
        {50, "对不起，服务器出错，请您与系统管理员联系！"},
        {256, "对不起，服务器出错，请您与系统管理员联系！"},
        {512, "对不起，服务器出错，请您与系统管理员联系！"},
        {128, "对不起，服务器出错，请您与系统管理员联系！"},
        {-3, "对不起，服务器出错，请您与系统管理员联系！"},
        {64, "服务器自己的话"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(row.text, ThrownText([&] {
                      CCourseMgrSession::ThrowReplyError("X", row.code, Tamrovel::ToCp936("服务器自己的话"));
                  }));
    }
    // A zero code means success, so nothing is thrown even with an empty text.
    EXPECT_NO_THROW(CCourseMgrSession::ThrowReplyError("X", 0, ""));
}

TEST(CourseMgrSessionTable, ListingParser)
{
    // Listing fields are split by BEL (0x07) in the order name, type, size, time. A line may end
    // in "\r\n" or "\n", and a type of "2" marks a folder.
    const std::string bel = "\x07";
    const auto entries = CCourseMgrSession::ParseDirectoryListing(
        "a.htm" + bel + "0" + bel + "1024" + bel + "777\r\n" + "Content" + bel + "2" + bel + "0" + bel + "5\n" +
        Tamrovel::ToCp936("图片.gif") + bel + "0" + bel + "3.5" + bel + "9" + bel + "extra\n");
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("a.htm", entries[0].Name);
    EXPECT_FALSE(entries[0].IsDirectory);
    EXPECT_EQ(1024, entries[0].Size);
    EXPECT_EQ(777, entries[0].LastWriteTime);
    EXPECT_TRUE(entries[1].IsDirectory);
    EXPECT_EQ("图片.gif", entries[2].Name);
    // The size field "3.5" reads as 3, and the fifth field "extra" is ignored.
    EXPECT_EQ(3, entries[2].Size);
    // An empty listing yields no entries rather than an error.
    EXPECT_TRUE(CCourseMgrSession::ParseDirectoryListing("").empty());

    // A line with only three fields, or an empty line between two entries, rejects the whole
    // listing with the list error text.
    for (const std::string& bad : {"a" + bel + "0" + bel + "1\n", "a" + bel + "0" + bel + "1" + bel + "2\n\nb"}) {
        EXPECT_EQ("对不起，无法获取栏目件列表，请您与系统管理员联系！",
                  ThrownText([&] { CCourseMgrSession::ParseDirectoryListing(bad); }));
    }
}

// Compare gives 0 when size, time and folder flag all agree and 2 when any of them differs. A
// local size of 100.5 still counts as equal to the server's 100.
TEST(CourseMgrSessionTable, CompareEntries)
{
    const MirrorFileEntry server{"a", 100, 5000, false, {}};
    const struct {
        MirrorFileEntry local;
        long expected;
    } rows[] = {
        {{"a", 100, 5000, false, {}}, 0}, {{"a", 101, 5000, false, {}}, 2}, {{"a", 99, 5000, false, {}}, 2},
        {{"a", 100, 5001, false, {}}, 2}, {{"a", 100, 5000, true, {}}, 2},  {{"a", 100.5, 5000, false, {}}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.local.Size);
        EXPECT_EQ(row.expected, row.local.Compare(server));
    }
}

// A single argument must split into exactly four comma fields (id, name, teacher, folder). Four
// separate arguments are taken whole, commas and all. A non-numeric id reads as 0, and three or
// five pieces, or none at all, fail.
TEST(MirrorCommandLineTable, BothForms)
{
    const struct {
        std::vector<std::string> arguments;
        bool valid;
        long id = 0;
        const char* name = "";
        const char* teacher = "";
        const char* folder = "";
    } rows[] = {
        {{"12,语文,张三,/home/t/Site"}, true, 12, "语文", "张三", "/home/t/Site"},
        {{"12,语文,张三"}, false},
        {{"12,语文,张,三,/home/t/Site"}, false},
        {{"x,语文,张三,/s"}, true, 0, "语文", "张三", "/s"},
        {{",,,"}, true, 0, "", "", ""},
        {{"12", "语文,上", "张,三", "/home/t/Site,2"}, true, 12, "语文,上", "张,三", "/home/t/Site,2"},
        {{"12", "语文", "张三"}, false},
        {{"12", "语文", "张三", "/s", "more"}, false},
        {{}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.empty() ? "" : row.arguments[0]);
        MirrorCommandLine line;
        ASSERT_EQ(row.valid, line.ParseArguments(row.arguments));
        if (!row.valid)
            continue;
        EXPECT_EQ(row.id, line.Course.Id);
        EXPECT_EQ(row.name, line.Course.Name);
        EXPECT_EQ(row.teacher, line.Course.TeacherName);
        EXPECT_EQ(row.folder, line.SiteFolder);
    }
}

TEST(CourseMgrSessionAddress, CompletedAndCopied)
{
    CCourseMgrSession session("127.0.0.1:8080");
    EXPECT_EQ("http://127.0.0.1:8080/", session.GetServerUrl());
    CCourseMgrSession copy(session);
    EXPECT_EQ("http://127.0.0.1:8080/", copy.GetServerUrl());
    EXPECT_EQ(-1, copy.GetCourseId());
}

class CourseMgrSessionServerTest : public ::testing::Test {
protected:
    CSiteServer server;
};

// Without the server's course check the session request fails with the code 8 text, and the
// session id stays -1.
TEST_F(CourseMgrSessionServerTest, NoSessionWithoutCourseCheck)
{
    CCourseMgrSession session(server.Url());
    EXPECT_EQ("对不起，无此课程或此课程未获得授权，请您与系统管理员联系！",
              ThrownText([&] { session.GetCourseSessionId(server.Course()); }));
    EXPECT_EQ(-1, session.GetSessionId());

    // Without a session nothing is sent and the caller's list stays.
    std::vector<MirrorFileEntry> entries{{"keep", 1, 1, false, {}}};
    // With no session the listing leaves the caller's vector untouched and the announcement sends
    // nothing.
    session.GetDirectoryInfo(entries, "");
    ASSERT_EQ(1u, entries.size());
    EXPECT_NO_THROW(session.ApplyUploadFile("\\a.htm", 1, 1));
    EXPECT_FALSE(std::filesystem::exists(server.Site() / "a.htm"));
}

TEST_F(CourseMgrSessionServerTest, RefusedCourseGivesTableText)
{
    ASSERT_TRUE(server.CheckCourse());
    server.Refuse(17);
    CCourseMgrSession session(server.Url());
    EXPECT_EQ("对不起，多人无法同时使用本课程！", ThrownText([&] { session.GetCourseSessionId(server.Course()); }));
}

TEST_F(CourseMgrSessionServerTest, UploadListAndDelete)
{
    auto session = server.OpenSession();
    EXPECT_EQ(CSiteServer::CourseId, session->GetCourseId());
    EXPECT_GT(session->GetSessionId(), 0);

    // The copy carries the session, so files it uploads show up in the original's listings. A
    // zero-size file is created by the announcement alone, with no piece sent.
    CCourseMgrSession copy(*session);
    copy.ApplyUploadFile("\\内容\\页.htm", 5, 1234567);
    copy.UploadFile("hello", 5, "\\内容\\页.htm", 0, 1234567);
    copy.ApplyUploadFile("\\空.txt", 0, 42);

    std::vector<MirrorFileEntry> top, inner;
    session->GetDirectoryInfo(top, "");
    session->GetDirectoryInfo(inner, "\\内容");
    // The top listing holds the folder and the empty file in that order.
    ASSERT_EQ(2u, top.size());
    EXPECT_EQ("内容", top[0].Name);
    EXPECT_TRUE(top[0].IsDirectory);
    EXPECT_EQ("空.txt", top[1].Name);
    EXPECT_EQ(42, top[1].LastWriteTime);
    ASSERT_EQ(1u, inner.size());
    EXPECT_EQ(5, inner[0].Size);
    EXPECT_EQ(1234567, inner[0].LastWriteTime);

    // The folder is deleted after its file is gone from the top level, and a fresh listing then
    // clears the vector.
    session->DeleteFile("\\空.txt");
    session->DeleteDirectory("\\内容");
    session->GetDirectoryInfo(top, "");
    EXPECT_TRUE(top.empty());

    // A path that leaves the site is refused by the server.
    EXPECT_EQ("对不起，页面参数错误！", ThrownText([&] { session->ApplyUploadFile("\\..\\x", 1, 1); }));
}

}  // namespace
