#pragma once
// The start dialog "新建课程": a new course on the tab "新建", a recent course on the tab "打开", or a
// course file found with "浏览(&B)...". The caller reads Logic() after OK.

#include "coursestudio/StartupDlgLogic.h"

#include <wx/dialog.h>

#include <filesystem>

class wxCheckBox;
class wxListCtrl;
class wxNotebook;

class CStartupDlg : public wxDialog {
public:
    enum {
        IDD = 283,
        IDC_TAB = 1115,
        IDC_NEW_LIST = 1116,
        IDC_RECENT_LIST = 1117,
        IDC_HIDE_AT_STARTUP = 1121,
        IDC_BROWSE = 1122,
    };

    CStartupDlg(wxWindow* parent, const std::vector<std::filesystem::path>& recentProjects,
                std::filesystem::path projectsFolder);

    CStartupDlgLogic& Logic() { return m_logic; }
    wxNotebook* Tabs() const { return m_pTabs; }
    wxListCtrl* RecentList() const { return m_pRecent; }

private:
    void ShowTab(int tab);
    void OnOK();
    void OnBrowse();
    void UpdateOk();

    CStartupDlgLogic m_logic;
    std::filesystem::path m_projectsFolder;
    wxNotebook* m_pTabs;
    wxListCtrl* m_pNew;
    wxListCtrl* m_pRecent;
    wxCheckBox* m_pHide;
    wxWindow* m_pBrowse;
};
