/*
 * Builds the composer's argv and runs an outside program: Run checks the course through verify,
 * starts the program, then blocks until it ends while pump keeps the windows painted.
 */
#include "coursestudio/ComposeCommand.h"

#include "desktop/ChildProcess.h"

namespace fs = std::filesystem;

std::vector<std::string> CComposeCommand::MakeComposerArgv(const fs::path& programFolder, const fs::path& project,
                                                           Format format)
{
    // The format goes into the project's own argument, e.g. project /a/b with Html gives "/a/b|H";
    // ApplicationSite appends nothing.
    const char* suffix = format == Format::Html ? "|H" : format == Format::Classroom ? "|S" : "";
    return {(programFolder / ComposerName).string(), project.string() + suffix};
}

CComposeCommand::Result CComposeCommand::Run(const std::vector<std::string>& argv, const std::function<bool()>& verify,
                                             const std::function<void()>& pump)
{
    // An empty verify skips the check.
    if (verify && !verify())
        return Result::NotVerified;
    Tamrovel::CChildProcess program;
    if (!program.Start(argv))
        return Result::StartFailed;
    int exitCode = 0;
    // The exit code is not passed on, so every program that started reports Ended.
    program.Wait(std::chrono::milliseconds(0), exitCode, pump);
    return Result::Ended;
}

std::string CComposeCommand::StartFailedText(const std::vector<std::string>& argv)
{
    // argv must not be empty; only the file name of its first entry is shown.
    return "无法启动" + fs::path(argv.front()).filename().string() + "！";
}
