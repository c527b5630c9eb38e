#pragma once
// The recorder's start-up and main window without windows: the checks of the files it needs,
// its command line, Config.ini with the recent-project list, and the texts of its messages.

#include "lecturecapture/SettingsPage.h"

#include "coursestore/AppInfo.h"
#include "coursestore/SettingsFile.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Recorder {

// Start-up messages; every box has kRecorderTitle as caption, the main window as title.
inline constexpr const char* kCursorLoadFailedMessage = "对不起，加载光标出错，程序启动失败！";
inline constexpr const char* kInvalidProjectFileMessage = "对不起，无效的工程文件，程序启动失败！";

// The helper programs and the profile the program folder must hold, in the order looked for.
inline constexpr std::array<const char*, 3> kRequiredFiles = {"AsfStamp", "ScriptTidy", "Standard.prx"};
// The pictures that only the status pane needs.
inline constexpr std::array<const char*, 2> kOptionalFiles = {"Recording.gif", "Paused.gif"};

// "没有找到文件 <name>" for the first required file missing from the folder; "" when all are there.
std::string CheckRequiredFiles(const std::filesystem::path& programFolder);
// One warning per optional picture missing, Recording.gif first.
std::vector<std::string> CheckOptionalFiles(const std::filesystem::path& programFolder);
std::string StartupFailedMessage(std::string_view reason);
std::string ProjectFileMissingMessage(std::string_view path);
// The question before an action that would end a running recording.
std::string ConfirmDiscardText(std::string_view action);

// The whole command line, trimmed, is the project file; a path between double quotes loses them.
std::string ParseRecorderCommandLine(std::string_view commandLine);

// The recent projects: 20 slots of full project-file paths, slot 0 the most recent.
class CRecentFileList {
public:
    static constexpr size_t kSlots = 20;
    // Entries loaded from a stored value; the last slot stays free for the project opened next.
    static constexpr size_t kLoadedSlots = 19;
    static constexpr size_t kMenuItems = 8;

    // The stored value split at "|", each entry trimmed, slots 0 to 18 at most.
    void Load(std::string_view stored);
    // All 20 slots joined with "|".
    std::string Save() const;
    // The path to slot 0: found (ignoring letter case) at k, slots 0 to k-1 move down; otherwise
    // every slot moves down and the last one is dropped.
    void Add(std::string_view path);
    const std::array<std::string, kSlots>& Slots() const { return m_slots; }
    // The non-empty slots among the first eight, in order.
    std::vector<std::string> MenuItems() const;

private:
    std::array<std::string, kSlots> m_slots;
};

// Config.ini: the installation's beside the programs, under the user's own copy (CSettingsFile).
class CRecorderConfig {
public:
    explicit CRecorderConfig(const CAppInfo& settings);

    // Defaults for what is missing; a RootPath whose folder does not exist gives the user's
    // projects folder (CAppInfo::GetProjectsFolder) with a trailing "/".
    void Load();
    // Into the user's copy, all keys or none. Throws CRunException, whose text says what was not
    // kept and why, when it cannot be written.
    void Save() const;

    // The user's copy, where Save writes.
    const std::filesystem::path& IniFile() const { return m_file.GetUserPath(); }
    bool ShowProjectDialog = true;
    // With one trailing "/".
    std::string RootPath;
    CRecentFileList RecentFiles;

private:
    CSettingsFile m_file;
    std::filesystem::path m_projectsFolder;
};

}  // namespace Tamrovel::Recorder
