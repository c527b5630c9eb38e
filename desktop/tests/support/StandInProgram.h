#pragma once
// Shell programs that stand in for the converters the suite runs.

#include <filesystem>
#include <string>

// Writes an executable shell program at path that writes its arguments, one a line, to
// argsFile and then runs body; returns the program's path.
std::string MakeStandInProgram(const std::filesystem::path& path, const std::filesystem::path& argsFile,
                               const std::string& body);
