#include "desktop/OfficeRun.h"

#include "foundation/UrlEncoding.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

fs::path ProfileFolder(const OfficeConvertJob& job)
{
    return job.Work / "profile";
}

fs::path OutFolder(const OfficeConvertJob& job)
{
    return job.Work / "out";
}

fs::path LogFile(const OfficeConvertJob& job)
{
    return job.Work / "office.log";
}

std::vector<std::string> OfficeConvertArgs(const OfficeConvertJob& job)
{
    std::vector<std::string> argv = {
        job.Program,     "-env:UserInstallation=" + PathToFileUrl(ProfileFolder(job).string()),
        "--headless",    "--invisible",
        "--nologo",      "--norestore",
        "--nolockcheck", "--nodefault",
    };
    if (!job.InFilter.empty())
        argv.push_back("--infilter=" + job.InFilter);
    argv.insert(argv.end(), {"--convert-to", job.Format, "--outdir", OutFolder(job).string(), job.Input.string()});
    return argv;
}

// LibreOffice names what it writes after the input and the extension the format starts with.
fs::path OutputFile(const OfficeConvertJob& job)
{
    const std::string extension = job.Format.substr(0, job.Format.find(':'));
    return OutFolder(job) / (job.Input.stem().string() + "." + extension);
}

// The file program names: a path, or the first of that name in PATH.
fs::path ProgramFile(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    for (const std::string& folder : SplitString(path ? path : "", ':')) {
        std::error_code ec;
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

// The build id of the LibreOffice installation program belongs to, from the versionrc beside the
// program's own file (a link such as /usr/bin/soffice is followed); "" when there is none.
std::string OfficeBuildId(const std::string& program)
{
    std::error_code ec;
    const fs::path file = fs::canonical(ProgramFile(program), ec);
    if (ec)
        return "";
    std::ifstream in(file.parent_path() / "versionrc", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("buildid=", 0) == 0)
            return Trim(ReplaceAll(line.substr(8), "\r", ""));
    return "";
}

}  // namespace

std::string LastLogLine(const fs::path& log)
{
    std::ifstream in(log, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        line = Trim(ReplaceAll(line, "\r", ""));
        // Said on every start of LibreOffice without Java, and no reason for anything.
        if (!line.empty() && line.find("javaldx") == std::string::npos)
            last = line;
    }
    return last;
}

bool WriteOfficeProfile(const fs::path& profile, const std::string& program)
{
    std::error_code ec;
    fs::create_directories(profile / "user", ec);
    if (ec)
        return false;
    try {
        File::WriteWholeFile(
            profile / "user" / "registrymodifications.xcu",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"MacroSecurityLevel\" "
            "oor:op=\"fuse\"><value>3</value></prop></item>\n"
            "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
            "oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
            "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
            "oor:op=\"fuse\"><value>false</value></prop></item>\n"
            // A last version above any LibreOffice's: the profile never counts as upgraded, so LibreOffice
            // skips the graphics self-test it runs after an upgrade, most of a short conversion's CPU time.
            "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
            "oor:op=\"fuse\"><value>99.9</value></prop></item>\n"
            "</oor:items>\n",
            File::CAtomicFile::Flush::No);
        // The extensions' record of the build that made them: without it LibreOffice takes the
        // profile for one of another build, remakes its extension data and starts itself a second time.
        if (const std::string buildId = OfficeBuildId(program); !buildId.empty()) {
            fs::create_directories(profile / "user" / "extensions", ec);
            if (ec)
                return false;
            File::WriteWholeFile(profile / "user" / "extensions" / "buildid", buildId, File::CAtomicFile::Flush::No);
        }
    } catch (const CException&) {
        return false;
    }
    return true;
}

bool COfficeRun::Start(const OfficeConvertJob& job)
{
    m_job = job;
    m_startFailure = OfficeConvertResult::End::NoWorkFolder;
    if (job.Work.empty())
        return false;
    std::error_code ec;
    fs::create_directories(OutFolder(job), ec);
    if (ec || !WriteOfficeProfile(ProfileFolder(job), job.Program))
        return false;
    m_startFailure = OfficeConvertResult::End::NotStarted;
    return m_process.Start(OfficeConvertArgs(job), LogFile(job));
}

OfficeConvertResult COfficeRun::Wait(std::chrono::milliseconds limit, const std::function<void()>& pump)
{
    OfficeConvertResult result;
    if (!m_process.IsRunning()) {
        result.Ending = m_startFailure;
        return result;
    }
    if (!m_process.Wait(limit, result.ExitCode, pump)) {
        result.Ending = OfficeConvertResult::End::TimedOut;
        return result;
    }
    const fs::path output = OutputFile(m_job);
    std::error_code ec;
    if (result.ExitCode == 0 && fs::is_regular_file(output, ec) && fs::file_size(output, ec) > 0 && !ec) {
        result.Ending = OfficeConvertResult::End::Converted;
        result.Output = output;
        return result;
    }
    result.Ending = OfficeConvertResult::End::Failed;
    result.Reason = LastLogLine(LogFile(m_job));
    return result;
}

OfficeConvertResult RunOfficeConvert(const OfficeConvertJob& job, std::chrono::milliseconds limit,
                                     const std::function<void()>& pump)
{
    COfficeRun run;
    run.Start(job);
    return run.Wait(limit, pump);
}

}  // namespace Tamrovel
