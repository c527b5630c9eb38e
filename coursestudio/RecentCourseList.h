#pragma once
// The recent courses behind the pop-up "最近课程". The paths live here, in the order the menu shows
// them; a menu command opens the path kept for its id, never the text of its label, since labels
// change "&" and "_".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CAppInfo;

class CRecentCourseList {
public:
    // Command ids of the four entries: FirstCommandId + position.
    static constexpr int FirstCommandId = 32858;

    // Reads [RecentProject] Recent0 to Recent3 of the settings again: only entries naming an
    // existing file, at most four, most recent first.
    void Rebuild(const CAppInfo& settings);
    // Puts an opened course at the head of the list in the settings, then rebuilds.
    void Add(CAppInfo& settings, const std::filesystem::path& project);

    const std::vector<std::filesystem::path>& Paths() const { return m_paths; }
    // The pop-up is greyed and disabled when the list is empty.
    bool IsMenuEnabled() const { return !m_paths.empty(); }
    int CommandId(size_t index) const { return FirstCommandId + static_cast<int>(index); }
    // The label of an entry: its path with "&" doubled (and a tab shown as a blank), so the menu
    // shows the path as it is.
    std::string MenuLabel(size_t index) const;
    // The path kept for a command id; none for an id outside the list.
    std::optional<std::filesystem::path> PathForCommand(int id) const;

    static std::string EscapeMenuLabel(const std::string& text);

private:
    std::vector<std::filesystem::path> m_paths;
};
