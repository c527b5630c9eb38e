// ctest-labels: courseserver
// The BookDataMgr.dll client: golden bytes of the NodeInfo blob and of request bodies, and files
// sent and fetched piece by piece against tools/courseserver.
#include "sync/mirroragent/CourseDataSession.h"

#include "serversession/tests/support/LoginServer.h"

#include "foundation/Exception.h"
#include "serversession/ServerSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

// Puts the length of `bytes` ahead of them as a four-byte unsigned count, low byte first: "12"
// gives the bytes 02 00 00 00 followed by '1' and '2'.
std::string Block(std::string_view bytes)
{
    std::string out;
    const auto n = static_cast<std::uint32_t>(bytes.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((n >> shift) & 0xFF));
    return out + std::string(bytes);
}

// Each attribute gives two blocks, a name block and a value block. Names are two-byte
// little-endian units ("I\0d\0" is Id), and values are single bytes. Attributes go in name order,
// so Id comes ahead of Title even though it was given second.
TEST(NodeInfoBlob, TwoAttributesGiveFourBlocksInNameOrder)
{
    const std::string blob = MakeNodeInfoBlob({{"Title", "第一章"}, {"Id", "12"}});
    const std::string expected = Block(std::string("I\0d\0", 4)) + Block("12") +
                                 Block(std::string("T\0i\0t\0l\0e\0", 10)) + Block("\xB5\xDA\xD2\xBB\xD5\xC2");
    EXPECT_EQ(blob, expected);
    // Upper case sorts before lower case (UTF-16 code units); a missing value is an empty block.
    EXPECT_EQ(MakeNodeInfoBlob({{"a", ""}, {"B", "x"}}),
              Block(std::string("B\0", 2)) + Block("x") + Block(std::string("a\0", 2)) + Block(""));
    // A value with an emoji in it is refused with CRunException.
    EXPECT_THROW(MakeNodeInfoBlob({{"Title", "😀"}}), CRunException);
}

// Each test gets its own server and a session logged in as teacher and entered into course 101.
// ServerFile turns a relative path into the place where the server keeps course 101's courseware.
class CourseDataSessionTest : public ::testing::Test {
protected:
    CourseDataSessionTest() : login(server.Url())
    {
        login.OpenSession(CLoginServer::School);
        login.Login("teacher", CLoginSession::MakePasswordDigest("secret1"));
        login.EnterCourse(101);
    }
    fs::path ServerFile(const std::string& relative)
    {
        return server.Server().DataDir() / "BookData" / "101" / "Data" / "Courseware" / "Book" / fs::path(relative);
    }
    // Builds the form body from the fields the client holds now. Called right after a request, it
    // shows that request's body.
    std::string Body(const CCourseDataSession& session) const { return session.Client().MakeFormBody(); }

    CLoginServer server;
    CLoginSession login;
};

// Each request keeps its own field order. DeleteDirectory puts RootPathType before SessionId,
// while the file requests put it after. RootCourseware travels as 2 and RootData as 1, the
// backslash as %5C and the dot as %2E.
TEST_F(CourseDataSessionTest, RequestBodiesKeepTheirFieldOrder)
{
    CCourseDataSession session(login, 101);
    const std::string sid = std::to_string(login.GetSessionId());
    session.DeleteDirectory(RootCourseware, "7\\图");
    EXPECT_EQ(Body(session), "CourseId=101&RootPathType=2&SessionId=" + sid + "&RelativePath=7%5C%CD%BC");
    session.ApplyUploadFile(RootData, "7.xml", 3, 100);
    EXPECT_EQ(Body(session),
              "CourseId=101&SessionId=" + sid + "&RootPathType=1&RelativePath=7%2Exml&FileSize=3&TimeLastWrite=100");
    session.DeleteFile(RootData, "7.xml");
    EXPECT_EQ(Body(session), "CourseId=101&SessionId=" + sid + "&RootPathType=1&RelativePath=7%2Exml");
    // Node 5 is not on the server, so the call throws. Its body is still built, with the three
    // fields CourseId, SessionId and NodeId.
    EXPECT_THROW(session.GetNodeXml(5), CRunException);
    EXPECT_EQ(Body(session), "CourseId=101&SessionId=" + sid + "&NodeId=5");
    const auto& fields = session.Client().GetFields();
    ASSERT_EQ(fields.size(), 3u);

    // A session for course 0 answers node 0 with an empty list. It builds no request, so no fields
    // are set.
    CCourseDataSession none(login, 0);
    EXPECT_EQ(none.GetNodeXml(0), "");
    EXPECT_TRUE(none.Client().GetFields().empty());
}

TEST_F(CourseDataSessionTest, FilesTravelPieceByPieceAndComeBackByteIdentical)
{
    CCourseDataSession session(login, 101);
    // A 65537-byte file is one whole 65536-byte piece plus one byte, so the loop sends a second
    // piece of count 1 at offset 65536. The i*7+3 pattern makes a shifted or swapped piece show.
    std::string big(65537, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + 3);
    const std::string name = "7\\资料\\讲义 一.bin";
    session.ApplyUploadFile(RootCourseware, name, static_cast<long>(big.size()), 1000000);
    for (long pos = 0; pos < static_cast<long>(big.size()); pos += 65536) {
        const long count = std::min<long>(65536, static_cast<long>(big.size()) - pos);
        session.UploadFile(RootCourseware, name, reinterpret_cast<const std::uint8_t*>(big.data()) + pos, count, pos,
                           1000000);
    }
    // Announcing a size of 0 is enough to create an empty file; no piece follows.
    session.ApplyUploadFile(RootCourseware, "7\\空.txt", 0, 2000000);

    std::ifstream stored(ServerFile("7/资料/讲义 一.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), big);
    EXPECT_EQ(fs::file_size(ServerFile("7/空.txt")), 0u);

    FileList list;
    session.GetFileList(list, RootCourseware, "7\\");
    // The listing goes down into the subfolder: the folder, the file inside it and the empty file
    // make three entries.
    ASSERT_EQ(list.size(), 3u);
    std::map<std::string, FileListEntry> byName;
    for (const auto& entry : list)
        byName[entry.name] = entry;
    EXPECT_TRUE(byName.at("7\\资料").isDirectory);
    EXPECT_EQ(byName.at("7\\资料\\讲义 一.bin").size, 65537.0);
    EXPECT_EQ(byName.at("7\\资料\\讲义 一.bin").time, 1000000);
    EXPECT_EQ(byName.at("7\\空.txt").size, 0.0);

    std::string back;
    std::vector<std::uint8_t> buffer(65536);
    // The download loop stops at the first short piece. Here that is a piece of 65536 bytes and
    // then one of 1 byte.
    for (long pos = 0;;) {
        const long got = session.DownloadFile(RootCourseware, name, buffer.data(), 65536, pos);
        back.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
        pos += got;
        if (got < 65536)
            break;
    }
    EXPECT_EQ(back, big);

    FileList nothing;
    // A folder the server does not have lists as empty, without throwing.
    session.GetFileList(nothing, RootCourseware, "8\\");
    EXPECT_TRUE(nothing.empty());
    session.DeleteDirectory(RootCourseware, "7\\资料");
    EXPECT_FALSE(fs::exists(ServerFile("7/资料")));
}

// The name of the finding: "1\" and bytes that no GB2312 text holds. The listing keeps them, and
// the delete sends them back as they were listed, so that it names that very file.
TEST_F(CourseDataSessionTest, ANameThatIsNoGb2312TextIsListedAndDeletedByItsBytes)
{
    const std::string listed = "\xFF\xFE\x80\xA1"
                               "bad.bin";
    fs::create_directories(ServerFile("1"));
    std::ofstream(ServerFile("1") / listed) << "on the server";
    std::ofstream(ServerFile("1") / "good.bin") << "good";
    CCourseDataSession session(login, 101);
    FileList list;
    session.GetFileList(list, RootCourseware, "1\\");
    ASSERT_EQ(list.size(), 2u);
    // Only the unreadable name carries a listedName, and that holds the path exactly as the server
    // sent it, prefix included.
    const auto bad = std::find_if(list.begin(), list.end(), [](const FileListEntry& e) { return !e.listedName.empty(); });
    ASSERT_NE(bad, list.end());
    EXPECT_EQ(bad->listedName, "1\\" + listed);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const FileListEntry& e) { return e.listedName.empty(); }), 1);

    // DeleteListed sends listedName as the fourth field, RelativePath, with its bytes unchanged.
    // The other file is left in place.
    session.DeleteListed(RootCourseware, bad->listedName, false);
    ASSERT_EQ(session.Client().GetFields().size(), 4u);
    EXPECT_EQ(session.Client().GetFields()[3].name, "RelativePath");
    EXPECT_EQ(session.Client().GetFields()[3].value, "1\\" + listed);
    EXPECT_FALSE(fs::exists(ServerFile("1") / listed));
    EXPECT_TRUE(fs::exists(ServerFile("1/good.bin")));
}

TEST_F(CourseDataSessionTest, ACourseWithoutAPackageStartsAnEmptyOne)
{
    CCourseDataSession session(login, 101);
    // Course 101 has no data folder before the first read. The read answers with a node list
    // holding only an empty root, and nodes can then be appended under that root.
    EXPECT_FALSE(fs::exists(server.Server().DataDir() / "BookData" / "101"));
    const std::string list = session.GetNodeXml(0);
    EXPECT_NE(list.find("<Node Id=\"0\"/>"), std::string::npos) << list;
    session.AppendEmptyNode(0, 5, "第一章");
    EXPECT_NE(session.GetNodeXml(0).find("Id=\"5\""), std::string::npos);
}

TEST_F(CourseDataSessionTest, AnUploadIsListedOnlyWholeAndRefusedPiecesSayWhy)
{
    CCourseDataSession session(login, 101);
    const std::string bytes(65536 + 10, 'u');
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // A piece of a file whose upload was never announced.
    try {
        session.UploadFile(RootCourseware, "7\\a.bin", data, 10, 0, 5);
        ADD_FAILURE() << "accepted";
    } catch (const CServerReplyException& e) {
        EXPECT_EQ(e.Code(), 64);
        EXPECT_NE(std::string(e.what()).find("重新上传"), std::string::npos) << e.what();
    }
    session.ApplyUploadFile(RootCourseware, "7\\a.bin", static_cast<long>(bytes.size()), 1000000);
    session.UploadFile(RootCourseware, "7\\a.bin", data, 65536, 0, 1000000);
    FileList list;
    session.GetFileList(list, RootCourseware, "7\\");
    // After one of its two pieces, the file under way is not listed yet.
    EXPECT_TRUE(list.empty()) << "a file under way is not listed";
    // A piece that would leave a gap.
    EXPECT_THROW(session.UploadFile(RootCourseware, "7\\a.bin", data, 5, 65537, 1000000), CServerReplyException);
    // A piece sent again (its reply lost) is written again in place; the last one makes the file whole.
    session.UploadFile(RootCourseware, "7\\a.bin", data, 65536, 0, 1000000);
    session.UploadFile(RootCourseware, "7\\a.bin", data + 65536, 10, 65536, 1000000);
    // The last piece sent a second time, after the file is already whole, is also accepted and
    // leaves the bytes unchanged.
    session.UploadFile(RootCourseware, "7\\a.bin", data + 65536, 10, 65536, 1000000);
    session.GetFileList(list, RootCourseware, "7\\");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].size, static_cast<double>(bytes.size()));
    EXPECT_EQ(list[0].time, 1000000);
    std::ifstream stored(ServerFile("7/a.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), bytes);
}

TEST_F(CourseDataSessionTest, DeleteNodeRemovesTheNodeItsSubtreeAndTheirFiles)
{
    const fs::path book = server.Server().DataDir() / "BookData" / "101" / "Data";
    auto write = [](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    };
    // Root 0 holds node 1, with node 2 below it, and node 3. Each of the three nodes gets a page
    // file and a courseware folder, so that a deletion can be seen on both.
    write(book / "DataBase" / "Book" / "NodeList.xml",
          "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\"><Node Id=\"1\" Title=\"a\">"
          "<Node Id=\"2\" Title=\"b\"/></Node><Node Id=\"3\" Title=\"c\"/></Node></Book>");
    for (const char* id : {"1", "2", "3"}) {
        write(book / "DataBase" / "Book" / (std::string(id) + ".xml"), "<html/>");
        write(book / "Courseware" / "Book" / id / "x.bin", "x");
    }
    CCourseDataSession session(login, 101);
    session.DeleteNode(1);
    const std::string list = session.GetNodeXml(0);
    EXPECT_EQ(list.find("Id=\"1\""), std::string::npos);
    EXPECT_EQ(list.find("Id=\"2\""), std::string::npos);
    EXPECT_NE(list.find("Id=\"3\""), std::string::npos);
    for (const char* id : {"1", "2"}) {
        EXPECT_FALSE(fs::exists(book / "DataBase" / "Book" / (std::string(id) + ".xml"))) << id;
        EXPECT_FALSE(fs::exists(book / "Courseware" / "Book" / id)) << id;
    }
    EXPECT_TRUE(fs::exists(book / "Courseware" / "Book" / "3" / "x.bin"));
    // The root and a node that is not there are refused.
    EXPECT_THROW(session.DeleteNode(0), CRunException);
    EXPECT_THROW(session.DeleteNode(1), CRunException);
}

TEST_F(CourseDataSessionTest, ServerRefusesPathsOutsideTheRootAndCoursesNotEntered)
{
    CCourseDataSession session(login, 101);
    // A path that climbs above the root, one that climbs from within a subfolder, and an absolute
    // path with forward slashes are all refused.
    for (const char* name : {"..\\..\\NodeList.xml", "7\\..\\..\\x", "/etc/passwd"})
        EXPECT_THROW(session.ApplyUploadFile(RootCourseware, name, 1, 0), CRunException) << name;
    CCourseDataSession other(login, 102);
    // Course 102 was never entered in this login, so it is refused, and no folder is made for it.
    EXPECT_THROW(other.ApplyUploadFile(RootCourseware, "7\\a", 1, 0), CRunException);
    EXPECT_FALSE(fs::exists(server.Server().DataDir() / "BookData" / "102"));
}

}  // namespace
