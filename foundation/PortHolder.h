#pragma once
// Keeps the TCP ports listed in Port.txt (one decimal number a line) bound while its owner
// lives, so that no other program binds them meanwhile. The sockets never listen.

#include <filesystem>
#include <vector>

namespace Tamrovel {

class PortHolder {
public:
    explicit PortHolder(std::filesystem::path path) : m_path(std::move(path)) {}
    ~PortHolder() { ClosePorts(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // Binds a socket to each listed port on every local address; a port that cannot be bound
    // is skipped silently. A line that is no number reads as port 0 (a port the system picks);
    // a missing file binds nothing.
    void OpenPorts();
    void ClosePorts();
    // The ports held, as bound.
    std::vector<int> GetBoundPorts() const;

private:
    std::filesystem::path m_path;
    std::vector<int> m_sockets;
};

}  // namespace Tamrovel
