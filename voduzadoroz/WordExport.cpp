/*
 * Runs the exporter as a child process with its output sent to a file in a scratch folder, and
 * calls the caller's pump while waiting. Only exit code 0 counts as success; in any other case the
 * error text is built from the last non-empty output line, with the program's name prefix removed.
 */
#include "voduzadoroz/WordExport.h"

#include "desktop/ChildProcess.h"
#include "foundation/AtomicFile.h"
#include "foundation/ProgramFolder.h"

#include <fstream>

namespace fs = std::filesystem;

namespace Tamrovel::Studio {

namespace {

// Quillpress's last line of output: the reason it gives for a failed export, without its name.
std::string LastLine(const fs::path& file)
{
    // A last line such as "<WordExporterName>: cannot open file" gives "cannot open file"; a line
    // without the prefix is returned whole.
    const std::string prefix = std::string(WordExporterName) + ": ";
    std::ifstream in(file, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        // Removes the CR of CRLF output so that a blank CRLF line counts as empty and does not
        // hide the last real line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            last = line;
    }
    return last.compare(0, prefix.size(), prefix) == 0 ? last.substr(prefix.size()) : last;
}

}  // namespace

bool ExportCourseToWord(const fs::path& projectFile, const fs::path& target, const std::function<void()>& pump,
                        std::string& error)
{
    return ExportCourseToWord(GetProgramFolder(), projectFile, target, pump, error);
}

bool ExportCourseToWord(const fs::path& programFolder, const fs::path& projectFile, const fs::path& target,
                        const std::function<void()>& pump, std::string& error)
{
    error.clear();
    const fs::path program = programFolder / WordExporterName;
    // Built with nothrow, so a scratch folder that could not be made leaves output empty; the
    // export still runs, but a failure then has no reason line.
    const File::CTemporaryFolder scratch(File::ScratchTargetFor("wordexport"), std::nothrow);
    const fs::path output = scratch.IsValid() ? scratch.Path() / "output.txt" : fs::path();
    CChildProcess exporter;
    if (!exporter.Start({program.string(), projectFile.string(), target.string()}, output)) {
        error = "无法启动" + std::string(WordExporterName) + "！";
        return false;
    }
    // Starts at 1, so a wait that never sets the code counts as a failure.
    int exitCode = 1;
    exporter.Wait(std::chrono::milliseconds(0), exitCode, pump);
    if (exitCode == 0)
        return true;
    const std::string reason = output.empty() ? std::string() : LastLine(output);
    // With reason "X" the error is "导出Word文件失败！\nX"; an empty reason gives only the first part.
    error = "导出Word文件失败！" + (reason.empty() ? std::string() : "\n" + reason);
    return false;
}

}  // namespace Tamrovel::Studio
