// The download of one web address into a file, against a loopback server that answers each
// connection with a set reply.

#include "desktop/WebDownload.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

// A one-shot HTTP server on 127.0.0.1 that answers every connection with the reply.
class CReplyServer {
public:
    explicit CReplyServer(std::string reply) : m_reply(std::move(reply))
    {
        // The port is left at zero when binding, so the kernel picks a free loopback port.
        // getsockname then reads it back for Url.
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        listen(m_socket, 4);
        // The server never parses the request. It reads once, sends the same reply to every
        // connection and closes it, so each test fixes the whole HTTP response in advance.
        m_thread = std::thread([this] {
            for (;;) {
                const int client = accept(m_socket, nullptr, nullptr);
                if (client < 0 || m_stop)
                    break;
                char request[4096];
                [[maybe_unused]] ssize_t got = recv(client, request, sizeof request, 0);
                // MSG_NOSIGNAL keeps a client that has already hung up from killing the test
                // process with SIGPIPE.
                [[maybe_unused]] ssize_t sent = send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
                close(client);
            }
        });
    }
    ~CReplyServer()
    {
        // m_stop is set before the shutdown so that when the blocked accept returns, the thread
        // stops instead of serving one more connection. join then waits for it.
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

TEST(WebDownload, CopiesTheWholeBody)
{
    CReplyServer server("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    CTempFolder temp;
    ASSERT_TRUE(DownloadUrlToFile(server.Url("/a.jpg"), temp / "a.jpg"));
    EXPECT_EQ(ReadBytes(temp / "a.jpg"), "hello");
}

TEST(WebDownload, FailuresLeaveNoFileAndKeepAnOldOne)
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
        // There is no Content-Length, so the 2000-byte body ends only when the connection closes,
        // and that is past the 1000-byte limit.
        CReplyServer server("HTTP/1.0 200 OK\r\n\r\n" + std::string(2000, 'z'));
        DownloadLimits limits;
        limits.maxBytes = 1000;
        EXPECT_FALSE(DownloadUrlToFile(server.Url("/big"), temp / "big.bin", limits));
        EXPECT_FALSE(fs::exists(temp / "big.bin"));
    }
    {
        // The reply declares 100 bytes but sends 5, so the body is cut short.
        CReplyServer server("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort");
        EXPECT_FALSE(DownloadUrlToFile(server.Url("/cut"), temp / "cut.bin"));
        EXPECT_FALSE(fs::exists(temp / "cut.bin"));
    }
    // An ftp address is refused without any server being involved.
    EXPECT_FALSE(DownloadUrlToFile("ftp://127.0.0.1/x", temp / "ftp.bin"));
    // No temporary file may be left beside the targets after any of the failures above.
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
