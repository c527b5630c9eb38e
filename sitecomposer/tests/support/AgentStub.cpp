#include "AgentStub.h"

#include "ComposeCourse.h"

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

void WriteAgentStub(const fs::path& programFolder)
{
    // The input file appears in one step, after the arguments: its presence says the stub is done.
    WriteBytes(programFolder / "MirrorAgent", "#!/bin/sh\n"
                                              "dir=$(dirname \"$0\")\n"
                                              "cat > \"$dir/agent-stdin.tmp\"\n"
                                              "printf '%s\\n' \"$@\" > \"$dir/agent-args.txt\"\n"
                                              "mv \"$dir/agent-stdin.tmp\" \"$dir/agent-stdin.txt\"\n");
    // owner_all gives the owner read, write and execute and clears every other bit, so the script
    // can be started through its shebang line.
    fs::permissions(programFolder / "MirrorAgent", fs::perms::owner_all);
}

std::string WaitForFile(const fs::path& file)
{
    // 200 tries of 50 ms make the 10 s limit; once they run out the file is read whether it
    // appeared or not.
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ReadBytes(file);
}
