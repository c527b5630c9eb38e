#pragma once
// Small functions the recorder's parts share: list searches, time texts, file dates, file-name
// checks, text through the ANSI code page and running a program to its end.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Recorder {

// Index of the first element equal to text ignoring letter case; -1 when none.
int FindInList(const std::vector<std::string>& list, std::string_view text);
// False when the name holds one of \ / : * ? " < > |; true otherwise (also for "").
bool IsValidFileName(std::string_view name);
std::string BoolToText(bool flag);
// "hh:mm:ss" or "hh:mm:ss:mmm"; the hours take as many digits as they need, at least two.
std::string FormatTime(long long milliseconds, bool withMilliseconds);

// The recorder's date texts: "yyyy-M-d H:mm:ss" (the system's format of the suite), and back.
std::string FormatDateTime(time_t time);
// Reads "yyyy-M-d" with an optional " H:mm[:ss]" (also "yyyy-MM-dd"); false for anything else.
bool ParseDateTime(std::string_view text, time_t& time);
// The file's last-write time as FormatDateTime gives it; "1900-1-1" when the file is missing.
std::string GetFileModifiedDate(const std::filesystem::path& path);

// Each character CP936 cannot hold becomes "?" (UTF-8 in and out).
std::string ToAnsiText(std::string_view text);

// How a program run by ShellAndWait ended.
struct ShellResult {
    enum class End { Exited, TimedOut, NotStarted };
    End end = End::NotStarted;
    int exitCode = -1;
    bool Succeeded() const { return end == End::Exited && exitCode == 0; }
    // A sentence for a message box naming the program: empty when it succeeded.
    std::string Describe(std::string_view program) const;
};

// Starts the program by argv and waits for its end, at most timeout (zero: no limit); pump runs
// about every 50 ms meanwhile so the waiting window keeps painting. A program still running when
// the time runs out is ended.
ShellResult ShellAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::function<void()>& pump = {});

// The folder the recorder finds its helper programs and its "Template" folder in: the program
// folder unless set (tests point it at the build's program folder).
std::filesystem::path GetRecorderProgramFolder();
void SetRecorderProgramFolder(const std::filesystem::path& folder);

}  // namespace Tamrovel::Recorder
