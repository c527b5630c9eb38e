#pragma once
// The synchronisation dialogs' tests of the ports they hold: a Port.txt naming a free port, and
// whether that port can be taken now. A holder of the probe's own does the binding.

#include "foundation/PortHolder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace Tamrovel::Test {

// Whether a holder of its own could bind the file's port now.
inline bool PortFree(const std::filesystem::path& portFile)
{
    PortHolder probe(portFile);
    probe.OpenPorts();
    return !probe.GetBoundPorts().empty();
}

// Writes a port that was free a moment ago into the file (port 0 lets the system pick one).
inline int WriteFreePort(const std::filesystem::path& portFile)
{
    std::filesystem::create_directories(portFile.parent_path());
    std::ofstream(portFile) << "0\n";
    int port = 0;
    {
        PortHolder probe(portFile);
        probe.OpenPorts();
        if (!probe.GetBoundPorts().empty())
            port = probe.GetBoundPorts().front();
    }
    std::ofstream(portFile) << port << "\n";
    return port;
}

}  // namespace Tamrovel::Test
