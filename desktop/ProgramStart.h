#pragma once
// Starting the suite's other programs by argv (never through a shell) without waiting for them,
// and the argument with which SiteComposer and RoomPublisher start MirrorAgent.

#include <string>
#include <vector>

// Starts the program by argv without waiting for it; false when it cannot be started.
bool StartProgram(const std::vector<std::string>& argv);
// MirrorAgent's argument: "server|package file|direction|user name|password digest|course Id".
// The starters put "-" in the digest field and hands the digest over on standard input.
std::string SyncCommandLine(const std::string& server, const std::string& packageFile, int direction,
                            const std::string& userName, const std::string& digestField, long courseId);
// The same as StartProgram, with input written to the program's standard input, which is then closed.
bool StartProgramWithInput(const std::vector<std::string>& argv, const std::string& input);
