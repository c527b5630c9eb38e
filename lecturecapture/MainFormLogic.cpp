/*
 * Start-up helpers for the recorder: checks for the files it needs, the texts of its messages, the
 * command line taken as a project path, and Config.ini. CRecorderConfig::Load reads the recent
 * list into CRecentFileList and the root folder with a fallback, Add moves the project just opened
 * to the front, and Save writes the three keys together.
 */
#include "lecturecapture/MainFormLogic.h"

#include "foundation/StringUtil.h"
#include "lecturecapture/FileLib.h"

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

std::string CheckRequiredFiles(const fs::path& programFolder)
{
    // With an error_code, a file that cannot be checked counts as missing instead of throwing.
    std::error_code error;
    // Stops at the first file missing in kRequiredFiles order, so only one name is reported.
    for (const char* name : kRequiredFiles) {
        if (!fs::is_regular_file(programFolder / name, error))
            return std::string("没有找到文件 ") + name;
    }
    return "";
}

std::vector<std::string> CheckOptionalFiles(const fs::path& programFolder)
{
    // Unlike the required check, every missing picture gives its own warning.
    std::vector<std::string> warnings;
    std::error_code error;
    for (const char* name : kOptionalFiles) {
        if (!fs::is_regular_file(programFolder / name, error))
            warnings.push_back(std::string("警告！加载 ") + name + "时出错，程序将不能完全正常显示！");
    }
    return warnings;
}

std::string StartupFailedMessage(std::string_view reason)
{
    return "对不起，" + std::string(reason) + "，程序启动失败！";
}

std::string ProjectFileMissingMessage(std::string_view path)
{
    return "对不起，工程文件 " + std::string(path) + " 不存在！";
}

std::string ConfirmDiscardText(std::string_view action)
{
    return "当前工程处于录制状态中，" + std::string(action) + "将丢失当前的录制结果。\r\n您真的要" +
           std::string(action) + "吗？";
}

std::string ParseRecorderCommandLine(std::string_view commandLine)
{
    // Example: "  \"C:/Lessons/A b/Template.prj\" " becomes C:/Lessons/A b/Template.prj; a lone
    // quote at one end is kept.
    std::string path = Trim(commandLine);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    return path;
}

void CRecentFileList::Load(std::string_view stored)
{
    // Clears all 20 slots first, so a shorter stored list leaves no old entries behind.
    m_slots.fill("");
    if (stored.empty())
        return;
    const std::vector<std::string> entries = SplitString(stored, '|');
    // Entries past the 19th are dropped, which leaves slot 19 empty for the next Add.
    for (size_t i = 0; i < entries.size() && i < kLoadedSlots; ++i)
        m_slots[i] = Trim(entries[i]);
}

std::string CRecentFileList::Save() const
{
    std::string stored;
    // Empty slots still get separators, so 20 slots always give 19 "|" characters.
    for (size_t i = 0; i < kSlots; ++i) {
        if (i > 0)
            stored += '|';
        stored += m_slots[i];
    }
    return stored;
}

void CRecentFileList::Add(std::string_view path)
{
    // When the path is not found, found stays at the last slot, whose entry the shift drops.
    size_t found = kSlots - 1;
    for (size_t k = 0; k < kSlots; ++k) {
        if (EqualsNoCase(m_slots[k], path)) {
            found = k;
            break;
        }
    }
    // Example: the path found at slot 3 moves slots 0 to 2 down to 1 to 3, and slots 4 and later
    // stay put.
    for (size_t k = found; k > 0; --k)
        m_slots[k] = m_slots[k - 1];
    // The path is stored trimmed, although the search above compared it untrimmed.
    m_slots[0] = Trim(path);
}

std::vector<std::string> CRecentFileList::MenuItems() const
{
    std::vector<std::string> items;
    // Reads only the first kMenuItems slots, so the menu can show fewer than eight entries but
    // never more.
    for (size_t i = 0; i < kMenuItems; ++i) {
        if (!m_slots[i].empty())
            items.push_back(m_slots[i]);
    }
    return items;
}

CRecorderConfig::CRecorderConfig(const CAppInfo& settings)
    : m_file(settings.GetSettingsFile("Config.ini")),
      m_projectsFolder(settings.GetProjectsFolder())
{
}

void CRecorderConfig::Load()
{
    // Only the exact text "1" turns the dialog on; a missing key defaults to "1".
    ShowProjectDialog = m_file.GetValue("StartSetting", "ShowProjectDialog", "1") == "1";
    const std::string fallback = FileLib::AddBackslash(m_projectsFolder.string());
    RootPath = FileLib::AddBackslash(m_file.GetValue("Project", "RootPath", fallback));
    std::error_code error;
    // A stored folder that is gone, or that cannot be checked, falls back to the projects folder.
    if (!fs::is_directory(RootPath, error))
        RootPath = fallback;
    // Read whole: a long list of full paths is longer than one value the recorder reads elsewhere.
    RecentFiles.Load(m_file.GetValue("Project", "RecentFiles", ""));
}

void CRecorderConfig::Save() const
{
    const std::string show = ShowProjectDialog ? "1" : "0";
    const std::string recent = RecentFiles.Save();
    // The three keys go in one Write call with a description of the file, so they are stored
    // together.
    m_file.Write("录制程序的设置（启动向导、工程文件夹和最近的工程）", {{"StartSetting", "ShowProjectDialog", show},
                                                                        {"Project", "RootPath", RootPath},
                                                                        {"Project", "RecentFiles", recent}});
}

}  // namespace Tamrovel::Recorder
