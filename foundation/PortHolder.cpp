/*
 * Keeps TCP ports bound on every IPv4 address for as long as the holder keeps its sockets.
 * OpenPorts binds one socket for the number at the start of each line of the file at m_path.
 * ClosePorts releases all of them, and GetBoundPorts asks each socket which port it actually
 * holds.
 */
#include "foundation/PortHolder.h"

#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tamrovel {

void PortHolder::OpenPorts()
{
    if (!File::IsFile(m_path))
        return;
    for (const std::string& line : SplitLines(File::ReadWholeFile(m_path))) {
        const long port = LeadingLong(line);
        // Port 0 passes this check and lets the system choose a free port, which GetBoundPorts
        // then reports.
        if (port < 0 || port > 65535)
            continue;
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            continue;
        }
        // Appended to the sockets already held, so a second OpenPorts without ClosePorts adds to
        // them; a line whose bind fails is skipped without notice.
        m_sockets.push_back(fd);
    }
}

void PortHolder::ClosePorts()
{
    for (int fd : m_sockets)
        ::close(fd);
    m_sockets.clear();
}

std::vector<int> PortHolder::GetBoundPorts() const
{
    std::vector<int> ports;
    for (int fd : m_sockets) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ports.push_back(ntohs(address.sin_port));
    }
    return ports;
}

}  // namespace Tamrovel
