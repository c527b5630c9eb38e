#pragma once
// The project dialog: a new project ("新建工程"), a project file ("打开已有工程") or a recent
// project ("最近使用过的"). The outcome stays in the public fields of CProjectDlgLogic.
//
//     dlgProject dialog(mainWindow, projectRootFolder);
//     dialog.UpdateRecentFilesUI(recentPaths);
//     dialog.ShowInMode(CProjectDlgLogic::modeNew | CProjectDlgLogic::modeOpen);
//     if (dialog.bResult) dialog.rtResult == rtNewProject ? wizard : open dialog.sProjectPath;
//     showAtStart = dialog.bShowProjectDlg;

#include "lecturecapture/ProjectDlgLogic.h"

#include <wx/dialog.h>
#include <wx/filectrl.h>

#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxNotebook;
class wxPanel;

namespace Tamrovel::Recorder {

class dlgProject : public wxDialog, public CProjectDlgLogic {
public:
    // rootFolder: the folder the open tab starts in.
    dlgProject(wxWindow* parent, const std::string& rootFolder);

    // Refills the recent list (one row per non-empty path).
    void UpdateRecentFilesUI(const std::vector<std::string>& arrFiles);
    // Shows the tabs of the mode, modally; the outcome is in the public fields afterwards.
    void ShowInMode(int iMode);

    wxNotebook* tabProject = nullptr;
    wxListCtrl* lvProjectTypes = nullptr;
    wxFileCtrl* fileProject = nullptr;
    wxListCtrl* lvRecentFiles = nullptr;
    wxCheckBox* chkShowProjectDlg = nullptr;

private:
    wxPanel* MakeTab(wxWindow* content, const char* caption, int tab);
    void FocusTab(int position);
    void End(bool result);
    void OpenNew();
    void OpenFile();
    void OpenRecent();

    wxPanel* m_tabs[3] = {};
    wxWindow* m_contents[3] = {};
    std::string m_rootFolder;
};

}  // namespace Tamrovel::Recorder
