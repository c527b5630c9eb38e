#include "coursestore/FileUtil.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

TEST(FileUtil, SplitKeepsEveryPiece)
{
    const struct {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a;b", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"a;", {"a", ""}}, {"", {""}}, {";", {"", ""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts{"kept"};
        SplitToStringArray(c.text, parts, ';');
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected) << c.text;
    }
}

TEST(FileUtil, StringTable)
{
    EXPECT_EQ(LoadResString(987654), "");
    SetResString(987654, "栏目");
    EXPECT_EQ(LoadResString(987654), "栏目");
}

TEST(FileUtil, ModulePathIsThisProgram)
{
    EXPECT_EQ(GetModuleFilePath().filename(), "coursestore_FileUtilTest");
}

TEST(FileUtil, TextFilesTheWindowsWay)
{
    CTempFolder temp;
    ASSERT_TRUE(TryWriteTextFile(temp / "a.txt", "one\ntwo\n"));
    EXPECT_EQ(ReadBytes(temp / "a.txt"), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadTextFileOrEmpty(temp / "a.txt"), "one\ntwo");
    WriteBytes(temp / "b.txt", "x\r\n\r\n");
    EXPECT_EQ(ReadTextFileOrEmpty(temp / "b.txt"), "x\n");
    EXPECT_EQ(ReadTextFileOrEmpty(temp / "missing.txt"), "");
    EXPECT_FALSE(TryWriteTextFile(temp / "no/such/folder/a.txt", "x"));
}

TEST(FileUtil, UniqueNamesFromTheMinute)
{
    CTempFolder temp;
    std::string first, second;
    ASSERT_TRUE(ChooseUniqueFileName("report.doc", temp.Path(), first));
    ASSERT_TRUE(ChooseUniqueFileName("other/x.doc", temp.Path(), second));
    ASSERT_EQ(first.size(), 16u) << first;
    EXPECT_EQ(first.substr(12), ".doc");
    // Nothing was written between the calls, so the minute's name is still free.
    if (first.substr(0, 12) == second.substr(0, 12)) {
        EXPECT_EQ(first, second);
    }

    WriteBytes(temp / first, "x");
    std::string taken;
    ASSERT_TRUE(ChooseUniqueFileName("a.doc", temp.Path(), taken));
    EXPECT_NE(taken, first);
    EXPECT_NE(taken.find('['), std::string::npos);

    std::string folder;
    ASSERT_TRUE(ChooseUniqueFileName("", temp.Path(), folder));
    EXPECT_EQ(folder.find('.'), std::string::npos);
    EXPECT_FALSE(ChooseUniqueFileName("a.doc", temp / "missing", folder));
}

TEST(FileUtil, UniqueNameAvoidsTheList)
{
    CTempFolder temp;
    std::string plain;
    ASSERT_TRUE(ChooseUniqueFileName(".htm", temp.Path(), plain));
    const std::string stem = plain.substr(0, plain.size() - 4);
    std::vector<std::string> taken;
    for (int n = 0; n < 32768; ++n)
        if (n != 4711)
            taken.push_back(stem + "[" + std::to_string(n) + "].HTM");
    std::string result;
    ASSERT_TRUE(ChooseUniqueFileName("page.htm", temp.Path(), result, &taken));
    EXPECT_EQ(result, stem + "[4711].htm");
}

namespace {

// A one-shot HTTP server on 127.0.0.1 that answers every connection with the reply.
class CReplyServer {
public:
    explicit CReplyServer(std::string reply) : m_reply(std::move(reply))
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        listen(m_socket, 4);
        m_thread = std::thread([this] {
            for (;;) {
                const int client = accept(m_socket, nullptr, nullptr);
                if (client < 0 || m_stop)
                    break;
                char request[4096];
                [[maybe_unused]] ssize_t got = recv(client, request, sizeof request, 0);
                [[maybe_unused]] ssize_t sent = send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
                close(client);
            }
        });
    }
    ~CReplyServer()
    {
        m_stop = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    std::string m_reply;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

TEST(FileUtil, DownloadCopiesTheWholeBody)
{
    CReplyServer server("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    CTempFolder temp;
    ASSERT_TRUE(DownloadUrlToFile(server.Url("/a.jpg"), temp / "a.jpg"));
    EXPECT_EQ(ReadBytes(temp / "a.jpg"), "hello");
}

TEST(FileUtil, DownloadFailuresLeaveNoFileAndKeepAnOldOne)
{
    CTempFolder temp;
    {
        CReplyServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
        EXPECT_FALSE(DownloadUrlToFile(server.Url("/x"), temp / "x.jpg"));
        EXPECT_FALSE(fs::exists(temp / "x.jpg"));
        WriteBytes(temp / "old.jpg", "old");
        EXPECT_FALSE(DownloadUrlToFile(server.Url("/x"), temp / "old.jpg"));
        EXPECT_EQ(ReadBytes(temp / "old.jpg"), "old");
    }
    {
        CReplyServer server("HTTP/1.0 200 OK\r\n\r\n" + std::string(2000, 'z'));
        DownloadLimits limits;
        limits.maxBytes = 1000;
        EXPECT_FALSE(DownloadUrlToFile(server.Url("/big"), temp / "big.bin", limits));
        EXPECT_FALSE(fs::exists(temp / "big.bin"));
    }
    {
        CReplyServer server("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort");
        EXPECT_FALSE(DownloadUrlToFile(server.Url("/cut"), temp / "cut.bin"));
        EXPECT_FALSE(fs::exists(temp / "cut.bin"));
    }
    EXPECT_FALSE(DownloadUrlToFile("ftp://127.0.0.1/x", temp / "ftp.bin"));
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
