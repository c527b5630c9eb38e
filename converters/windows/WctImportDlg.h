#pragma once
// PackLoader's dialog: the WebCT export folder, the course project file, Start and the progress of
// the imported items. The import runs on a worker thread while the dialog keeps painting.

#include "converters/WctImportDlgLogic.h"

#include "converters/windows/ConverterWindows.h"

#include <filesystem>

class wxGauge;
class wxTextCtrl;

class CWctImportDlg : public CConverterDialog {
public:
    enum {
        IDC_DATA_FOLDER = 1000,
        IDC_BROWSE_DATA_FOLDER = 1001,
        IDC_START = 1002,
        IDC_PROGRESS = 1003,
        IDC_PROJECT = 1004,
        IDC_BROWSE_PROJECT = 1005,
    };

    CWctImportDlg(wxWindow* parent, std::filesystem::path programFolder);

    // The program's exit status: 0 when the last import took every item, 1 when it failed or
    // skipped items, 2 when none was run.
    int ExitStatus() const { return m_nExitStatus; }

private:
    void OnBrowseDataFolder(wxCommandEvent& event);
    void OnBrowseProject(wxCommandEvent& event);
    void OnStartImport(wxCommandEvent& event);

    wxTextCtrl* m_editDataFolder = nullptr;
    wxTextCtrl* m_editProject = nullptr;
    wxGauge* m_progress = nullptr;
    CWctImportDlgLogic m_logic;
    int m_nExitStatus = 2;
};
