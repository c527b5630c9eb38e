#include "DataFolder.h"
#include "PageRegistry.h"
#include "Server.h"

#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

using namespace Tamrovel::CourseServer;
namespace fs = std::filesystem;

namespace {

// The server on a free port with the test pages, over a data folder of its own. Its connection
// threads outlive any test, so the server is never destroyed (as in the program, which ends
// with _exit).
class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (s_port != 0)
            return;
        const Tamrovel::Testing::CTempFolder root;
        auto* data = new DataFolder(root.Path());
        auto* pages = new PageRegistry;
        AddTestPages(*pages);
        auto* server = new Server(*data, *pages, 1 << 20);
        s_port = server->Listen(0);
        std::thread([server] { server->Serve(); }).detach();
        // The pages used here keep nothing on disk, so the folder goes now.
    }

    int Connect() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(s_port));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        return fd;
    }

    static void Send(int fd, const std::string& bytes)
    {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // One reply: its head, and the body of its Content-Length.
    static std::string ReadReply(int fd, std::string& pending)
    {
        char buffer[4096];
        std::size_t headEnd;
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return {};
            pending.append(buffer, static_cast<std::size_t>(got));
        }
        const auto at = pending.find("Content-Length: ");
        const std::size_t length = at < headEnd ? std::stoul(pending.substr(at + 16)) : 0;
        while (pending.size() < headEnd + 4 + length) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t end = std::min(pending.size(), headEnd + 4 + length);
        std::string reply = pending.substr(0, end);
        pending.erase(0, end);
        return reply;
    }

    // Whether the server closes the connection (rather than waiting for another request).
    static bool ClosedByServer(int fd)
    {
        pollfd waiting{fd, POLLIN, 0};
        char byte;
        return ::poll(&waiting, 1, 3000) == 1 && ::recv(fd, &byte, 1, 0) == 0;
    }

    static std::string Post(const std::string& path, const std::string& body, const char* connection)
    {
        std::string request = "POST " + path + " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n";
        if (connection)
            request += std::string("Connection: ") + connection + "\r\n";
        return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    static inline int s_port = 0;
};

}  // namespace

TEST_F(ServerTest, KeepAliveRequestsShareOneConnectionUntilOneAsksToClose)
{
    const int fd = Connect();
    std::string pending;
    // Two requests sent at once: the second one's bytes follow the first one's body.
    Send(fd, Post("/test/size", "a=1", "Keep-Alive") + Post("/test/size", "bb=22", "keep-alive"));
    for (const char* body : {"a\x07"
                             "1\n",
                             "bb\x07"
                             "2\n"}) {
        const std::string reply = ReadReply(fd, pending);
        EXPECT_NE(reply.find("Connection: keep-alive\r\n"), std::string::npos) << reply;
        EXPECT_TRUE(reply.ends_with(std::string("\r\n\r\n") + body)) << reply;
    }
    Send(fd, Post("/test/size", "ccc=333", "close"));
    const std::string last = ReadReply(fd, pending);
    EXPECT_NE(last.find("Connection: close\r\n"), std::string::npos) << last;
    EXPECT_TRUE(last.ends_with("\r\n\r\nccc\x07"
                               "3\n"))
        << last;
    EXPECT_TRUE(ClosedByServer(fd));
    ::close(fd);
}

TEST_F(ServerTest, RequestsWithoutKeepAliveAndFaultyRepliesClose)
{
    const int plain = Connect();
    std::string pending;
    Send(plain, Post("/test/size", "a=1", nullptr));
    EXPECT_NE(ReadReply(plain, pending).find("Connection: close\r\n"), std::string::npos);
    EXPECT_TRUE(ClosedByServer(plain));
    ::close(plain);

    // A reply the fault cuts short ends its connection even when keep-alive was asked for.
    const int fd = Connect();
    Send(fd, Post("/test/misbehave", "mode=short", "keep-alive"));
    EXPECT_NE(ReadReply(fd, pending).find("Connection: keep-alive\r\n"), std::string::npos);
    Send(fd, Post("/test/size", std::string(1000, 'x'), "keep-alive"));
    const std::string cut = ReadReply(fd, pending);
    EXPECT_NE(cut.find("Connection: close\r\n"), std::string::npos) << cut;
    EXPECT_TRUE(ClosedByServer(fd));
    ::close(fd);

    // A malformed request head is answered 400 and closes.
    const int bad = Connect();
    Send(bad, "NONSENSE\r\n\r\n");
    EXPECT_NE(ReadReply(bad, pending).find("HTTP/1.0 400"), std::string::npos);
    EXPECT_TRUE(ClosedByServer(bad));
    ::close(bad);
}

TEST_F(ServerTest, AKeptConnectionLeftIdleIsClosed)
{
    const int fd = Connect();
    std::string pending;
    Send(fd, Post("/test/size", "a=1", "keep-alive"));
    EXPECT_NE(ReadReply(fd, pending).find("Connection: keep-alive\r\n"), std::string::npos);
    pollfd waiting{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 15000), 1);
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
}
