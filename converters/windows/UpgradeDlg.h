#pragma once
// LegacyMigrator's dialog: the 2.5 project file, the target folder, Start and the progress of
// the converted sections. The work runs on a worker thread while the dialog keeps painting.

#include "converters/UpgradeDlgLogic.h"

#include "converters/windows/ConverterWindows.h"

#include <filesystem>

class wxGauge;
class wxTextCtrl;

class CUpgradeDlg : public CConverterDialog {
public:
    enum {
        IDC_OLD_PROJECT = 1000,
        IDC_BROWSE_OLD_PROJECT = 1001,
        IDC_TARGET = 1002,
        IDC_CHOOSE_TARGET = 1003,
        IDC_START = 1004,
        IDC_PROGRESS = 1005,
    };

    CUpgradeDlg(wxWindow* parent, std::filesystem::path programFolder);

    // The program's exit status: 0 when the last upgrade converted everything, 1 when it failed
    // or skipped sections, 2 when none was run.
    int ExitStatus() const { return m_nExitStatus; }

private:
    void OnBrowseOldProject(wxCommandEvent& event);
    void OnChooseTarget(wxCommandEvent& event);
    void OnStartUpgrade(wxCommandEvent& event);

    wxTextCtrl* m_editOldProject = nullptr;
    wxTextCtrl* m_editTarget = nullptr;
    wxGauge* m_progress = nullptr;
    CUpgradeDlgLogic m_logic;
    int m_nExitStatus = 2;
};
