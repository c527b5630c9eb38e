#pragma once
// A stub MirrorAgent in a program folder: it records its arguments (argv.txt, one a line) and its
// standard input (stdin.txt, written once the input has ended).

#include <filesystem>
#include <string>

void WriteStubMirrorAgent(const std::filesystem::path& programFolder);
// The recorded standard input, once there (waits up to five seconds).
std::string WaitForStubInput(const std::filesystem::path& programFolder);
