#pragma once
// The project dialog (dlgProject): a new project, a project file or a recent project. The outcome
// stays in the public fields the main window reads after the dialog closed.

#include <string>
#include <vector>

namespace Tamrovel::Recorder {

class CProjectDlgLogic {
public:
    enum ResultType { rtNewProject = 1, rtOpenProject = 2 };
    enum ProjectType { ptRealtime = 1 };
    enum Mode { modeNew = 1, modeOpen = 2 };
    enum Tab { tabNew, tabOpen, tabRecent };
    static constexpr const char* kProjectType = "实时录制工程";

    int rtResult = 0;
    int ptResult = 0;
    std::string sProjectPath;
    bool bResult = false;
    bool bShowProjectDlg = true;

    // One row of the recent list: "工程" and "目录" as shown, and the project file it opens.
    struct RecentRow {
        std::string name;
        std::string folder;
        std::string path;
    };
    // One row per non-empty path: its base name and the parent of the project's folder.
    void UpdateRecentFilesUI(const std::vector<std::string>& arrFiles);
    const std::vector<RecentRow>& GetRecentRows() const { return m_recent; }

    // What ShowInMode shows: bit 0 the tab "新建工程", bit 1 the tabs "打开已有工程" and
    // "最近使用过的"; the box only with both.
    struct TabLayout {
        bool tabs[3] = {false, false, false};
        bool showBox = false;
        std::string caption;
        int firstTab = -1;
    };
    static TabLayout LayoutOf(int iMode);
    // A new showing: the result of the last one is forgotten.
    void BeginShow();

    // "打开(&O)" on the new tab or a double click on the type list: false without a selected type.
    bool ChooseNewProject(int selectedType);
    // "打开(&O)" on the recent tab or a double click on a row: the row's own project file.
    bool ChooseRecent(int row);
    // A project file opened in the open tab.
    bool ChooseFile(const std::string& path);
    // The dialog closes: with the result and the box's state.
    void EndWith(bool result, bool showProjectDlg);

private:
    std::vector<RecentRow> m_recent;
};

}  // namespace Tamrovel::Recorder
