/*
 * Test helpers that put a shell-script MirrorAgent in a program folder and read back the standard
 * input it was given. The script writes its input to stdin.part and renames it to stdin.txt only
 * once the input ends, so WaitForStubInput, which polls for stdin.txt, always reads a whole file.
 */
#include "StubAgent.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

void WriteStubMirrorAgent(const fs::path& programFolder)
{
    const fs::path agent = programFolder / "MirrorAgent";
    std::ofstream(agent, std::ios::binary) << "#!/bin/sh\ncd \"$(dirname \"$0\")\"\nprintf '%s\\n' \"$@\" > argv.txt\n"
                                              "cat > stdin.part\nmv stdin.part stdin.txt\n";
    fs::permissions(agent, fs::perms::owner_all);
}

std::string WaitForStubInput(const fs::path& programFolder)
{
    for (int i = 0; i < 500 && !fs::exists(programFolder / "stdin.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(programFolder / "stdin.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
