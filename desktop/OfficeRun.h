#pragma once
// One headless LibreOffice conversion, the one way the suite runs LibreOffice: a fresh private
// profile in which macros never run, the converted file in a folder of its own, what LibreOffice
// says kept in a log, and a time limit that ends it together with everything it started.

#include "desktop/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace Tamrovel {

// The LibreOffice program unless a setting names another: a name searched in PATH, or a path.
inline constexpr const char* DefaultOfficeProgram = "soffice";

struct OfficeConvertJob {
    OfficeConvertJob() = default;
    OfficeConvertJob(std::filesystem::path input, std::string format, std::filesystem::path work)
        : Input(std::move(input)),
          Format(std::move(format)),
          Work(std::move(work))
    {
    }

    std::filesystem::path Input;
    // The --convert-to value: the target extension, then ":" and the export filter when it needs one.
    std::string Format;
    // A folder for this conversion alone; the profile, the folder "out" and office.log go in it.
    std::filesystem::path Work;
    // The --infilter value; none when empty.
    std::string InFilter;
    std::string Program = DefaultOfficeProgram;
};

struct OfficeConvertResult {
    enum class End { Converted, NoWorkFolder, NotStarted, TimedOut, Failed };
    End Ending = End::NoWorkFolder;
    // How LibreOffice ended (Converted and Failed): a failure may still exit with 0.
    int ExitCode = -1;
    // The converted file ("<Work>/out/<input stem>.<extension of Format>") when Converted.
    std::filesystem::path Output;
    // The last line LibreOffice wrote that says something (its reason for a failure); may be empty.
    std::string Reason;

    bool Succeeded() const { return Ending == End::Converted; }
};

// The last line of a converter's log that says something; "" when there is none.
std::string LastLogLine(const std::filesystem::path& log);

// Writes a fresh LibreOffice profile for one run of program in which macros never run, whatever the
// document asks.
bool WriteOfficeProfile(const std::filesystem::path& profile, const std::string& program = DefaultOfficeProgram);

// A conversion started now and awaited later, so that two can run at once.
class COfficeRun {
public:
    // False when the work folder cannot be prepared or the program does not start (Wait then tells which).
    bool Start(const OfficeConvertJob& job);
    // Waits at most limit (zero: no limit), running pump about every 50 ms meanwhile. Converted only
    // when LibreOffice ended with 0 and left a file that is not empty.
    OfficeConvertResult Wait(std::chrono::milliseconds limit, const std::function<void()>& pump = {});

private:
    CChildProcess m_process;
    OfficeConvertJob m_job;
    OfficeConvertResult::End m_startFailure = OfficeConvertResult::End::NoWorkFolder;
};

// Start and Wait in one call.
OfficeConvertResult RunOfficeConvert(const OfficeConvertJob& job, std::chrono::milliseconds limit,
                                     const std::function<void()>& pump = {});

}  // namespace Tamrovel
