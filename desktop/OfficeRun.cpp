#include "desktop/OfficeRun.h"

#include "foundation/UrlEncoding.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"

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

bool WriteOfficeProfile(const fs::path& profile)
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
    if (ec || !WriteOfficeProfile(ProfileFolder(job)))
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
