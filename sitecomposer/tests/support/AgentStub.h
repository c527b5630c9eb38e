#pragma once
// A MirrorAgent stand-in for the finish page's tests: a program in the given folder that records
// its arguments (agent-args.txt, one a line) and its standard input (agent-stdin.txt) beside itself.

#include <filesystem>
#include <string>

void WriteAgentStub(const std::filesystem::path& programFolder);
// The bytes of the file once it exists (the stub runs on its own), waiting at most 10 s.
std::string WaitForFile(const std::filesystem::path& file);
