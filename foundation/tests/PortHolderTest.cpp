/*
 * Checks that PortHolder reads a port list file, one port per line, binds every listed port it can
 * so no other program can take it, and lets the ports go on ClosePorts or when it is destroyed.
 * The helpers in the anonymous namespace bind raw IPv4 sockets, both to find free ports and to
 * probe whether a port is still held.
 */
#include "foundation/PortHolder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Tamrovel;
using Testing::CTempFolder;

namespace {

// A socket bound to the port (0: any free one); -1 when the port is taken.
int Bind(int port, bool reuse = false)
{
    // SOCK_CLOEXEC keeps the socket out of child processes; a failed bind closes it, so only a
    // bound socket is returned.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // SO_REUSEADDR has to be set before bind to have any effect.
    if (reuse)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int PortOf(int fd)
{
    // getsockname reports the port that was bound, which for port 0 is the one the kernel chose,
    // given in network order.
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A port that was free a moment ago.
int FreePort()
{
    // Binding port 0 lets the kernel pick a free port; closing frees it again, so another process
    // could take it before the test does.
    int fd = Bind(0);
    int port = PortOf(fd);
    ::close(fd);
    return port;
}

}  // namespace

TEST(PortHolder, HoldsTheListedPortsUntilClosed)
{
    CTempFolder temp;
    const int a = FreePort(), b = FreePort();
    // Lines end in CRLF, as a file written on Windows would.
    temp.Write("Port.txt", std::to_string(a) + "\r\n" + std::to_string(b) + "\r\n");
    PortHolder holder(temp / "Port.txt");
    holder.OpenPorts();
    EXPECT_EQ(holder.GetBoundPorts(), (std::vector<int>{a, b}));
    EXPECT_EQ(Bind(a), -1) << "another program cannot bind the port";
    EXPECT_EQ(Bind(b, true), -1) << "not even with SO_REUSEADDR";
    holder.ClosePorts();
    EXPECT_TRUE(holder.GetBoundPorts().empty());
    int again = Bind(a);
    EXPECT_GE(again, 0);
    ::close(again);
}

TEST(PortHolder, SkipsPortsInUseAndReadsOddLinesAsPortZero)
{
    CTempFolder temp;
    const int busySocket = Bind(0);
    const int busy = PortOf(busySocket);
    const int free = FreePort();
    // The file lists the busy port, an empty line, abc, 70000 and the free port with no final
    // newline.
    temp.Write("Port.txt", std::to_string(busy) + "\n\nabc\n70000\n" + std::to_string(free));
    {
        PortHolder holder(temp / "Port.txt");
        holder.OpenPorts();
        const std::vector<int> ports = holder.GetBoundPorts();
        // The busy port is skipped, the empty and abc lines read as 0 and get a port chosen by the
        // kernel, and 70000, beyond 16 bits, is dropped.
        ASSERT_EQ(ports.size(), 3u) << "the empty and the non-number line bind port 0; 70000 is no port";
        EXPECT_NE(ports[0], 0);
        EXPECT_NE(ports[1], 0);
        EXPECT_EQ(ports[2], free);
    }
    // The holder went out of scope at the closing brace, so binding its port again shows the
    // destructor released it.
    int again = Bind(free);
    EXPECT_GE(again, 0) << "the destructor lets the ports go";
    ::close(again);
    ::close(busySocket);
}

TEST(PortHolder, MissingOrEmptyFileBindsNothing)
{
    CTempFolder temp;
    // A missing file and an empty file both leave the list empty, and OpenPorts does not throw on
    // either.
    PortHolder missing(temp / "Port.txt");
    missing.OpenPorts();
    EXPECT_TRUE(missing.GetBoundPorts().empty());
    temp.Write("Port.txt", "");
    PortHolder empty(temp / "Port.txt");
    empty.OpenPorts();
    EXPECT_TRUE(empty.GetBoundPorts().empty());
}
