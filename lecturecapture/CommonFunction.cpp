/*
 * Implements the recorder's shared helpers, most of which stand alone. FormatDateTime feeds
 * GetFileModifiedDate. The program-folder getter and setter share one stored folder guarded by a
 * mutex. ShellAndWait runs a child process and folds its outcome into a ShellResult, whose
 * Describe turns it into message text.
 */
#include "lecturecapture/CommonFunction.h"

#include "desktop/ChildProcess.h"
#include "foundation/ProgramFolder.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <cstdio>
#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

int FindInList(const std::vector<std::string>& list, std::string_view text)
{
    // The first case-insensitive match wins, so a later duplicate is never returned.
    for (size_t i = 0; i < list.size(); ++i)
        if (EqualsNoCase(list[i], text))
            return static_cast<int>(i);
    return -1;
}

bool IsValidFileName(std::string_view name)
{
    return name.find_first_of("\\/:*?\"<>|") == std::string_view::npos;
}

std::string BoolToText(bool flag)
{
    return flag ? "1" : "0";
}

std::string FormatTime(long long milliseconds, bool withMilliseconds)
{
    // Hours do not wrap at 24; for example, 3723456 ms gives 1 h, 2 min, 3 s and 456 ms, so the
    // text is "01:02:03:456".
    const long long hours = milliseconds / 3600000;
    const long long minutes = milliseconds % 3600000 / 60000;
    const long long seconds = milliseconds % 60000 / 1000;
    std::string text = FormatText("%02lld:%02lld:%02lld", hours, minutes, seconds);
    if (withMilliseconds)
        text += FormatText(":%03lld", milliseconds % 1000);
    return text;
}

std::string FormatDateTime(time_t time)
{
    return FormatLocalTime(time);
}

bool ParseDateTime(std::string_view text, time_t& time)
{
    const std::string s = Trim(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // The %n records how many characters the date used, so any remaining text can be checked on
    // its own.
    if (std::sscanf(s.c_str(), "%d-%d-%d%n", &year, &month, &day, &used) != 3)
        return false;
    if (static_cast<size_t>(used) < s.size()) {
        int more = 0;
        // The first %n stores the end position after the minutes and the second overwrites it
        // after the seconds, so more always marks the end of what was read; sscanf does not count
        // %n, so got is 2 or 3.
        const int got = std::sscanf(s.c_str() + used, " %d:%d%n:%d%n", &hour, &minute, &more, &second, &more);
        // A time without minutes, or any text left after the time, rejects the whole string.
        if (got < 2 || static_cast<size_t>(used + more) != s.size())
            return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return false;
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies to that local time.
    parts.tm_isdst = -1;
    time = mktime(&parts);
    return true;
}

std::string GetFileModifiedDate(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "1900-1-1";
    return FormatDateTime(st.st_mtime);
}

std::string ToAnsiText(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8At(text, i, cp);
        const std::string_view one = text.substr(i, len);
        // A decoded U+FFFD also becomes '?', just like any character the code page cannot hold.
        if (FitsCp936(one) && cp != 0xFFFD)
            out += one;
        else
            out += '?';
        // Advancing by the decoded length keeps each multi-byte character whole.
        i += len;
    }
    return out;
}

std::string ShellResult::Describe(std::string_view program) const
{
    const std::string name(program);
    switch (end) {
    case End::NotStarted:
        return "无法启动程序 " + name + " ！";
    case End::TimedOut:
        return "程序 " + name + " 在规定时间内没有结束，已被终止！";
    case End::Exited:
        break;
    }
    // A clean exit gives empty text, which agrees with Succeeded.
    if (exitCode == 0)
        return "";
    return "程序 " + name + " 运行失败（退出代码 " + std::to_string(exitCode) + "）！";
}

ShellResult ShellAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::function<void()>& pump)
{
    ShellResult result;
    CChildProcess child;
    // An empty argv or a failed start returns the default result: End::NotStarted with exit code
    // -1.
    if (argv.empty() || !child.Start(argv))
        return result;
    int exitCode = -1;
    if (child.Wait(timeout, exitCode, pump)) {
        result.end = ShellResult::End::Exited;
        result.exitCode = exitCode;
    } else {
        // On a timeout the result keeps exit code -1.
        result.end = ShellResult::End::TimedOut;
    }
    return result;
}

namespace {
std::mutex g_folderLock;
fs::path g_programFolder;
}  // namespace

fs::path GetRecorderProgramFolder()
{
    std::lock_guard lock(g_folderLock);
    // An empty stored folder means the folder is not set, so setting an empty path brings back the
    // default program folder.
    return g_programFolder.empty() ? GetProgramFolder() : g_programFolder;
}

void SetRecorderProgramFolder(const fs::path& folder)
{
    std::lock_guard lock(g_folderLock);
    g_programFolder = folder;
}

}  // namespace Tamrovel::Recorder
