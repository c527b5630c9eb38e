#pragma once
// Voduzadoroz's Word export: Quillpress, started by argv from the program folder with the course's
// project file and the chosen .doc path, writes the document. The caller's pump runs while it
// works, so the windows stay painted; a failed start or a failed export is reported.

#include <filesystem>
#include <functional>
#include <string>

namespace Tamrovel::Studio {

inline constexpr const char* WordExporterName = "Quillpress";

// Exports the course of projectFile (.dcp) to target (.doc) with Quillpress from the program
// folder. False with error set (a text to show the teacher) when Quillpress could not start or
// its export failed; target then keeps what it held.
bool ExportCourseToWord(const std::filesystem::path& projectFile, const std::filesystem::path& target,
                        const std::function<void()>& pump, std::string& error);
// The same with Quillpress looked for in programFolder.
bool ExportCourseToWord(const std::filesystem::path& programFolder, const std::filesystem::path& projectFile,
                        const std::filesystem::path& target, const std::function<void()>& pump, std::string& error);

}  // namespace Tamrovel::Studio
