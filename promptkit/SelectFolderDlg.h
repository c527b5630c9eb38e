#pragma once
// Folder choice dialog "选择文件夹": a path box, a browse button, OK and Cancel. With mustExist
// the path must name an existing folder; without it, a folder that does not exist yet.

#include "promptkit/DialogResult.h"
#include "promptkit/SelectFolderLogic.h"

#include <wx/dialog.h>

#include <filesystem>

class wxTextCtrl;

namespace Tamrovel::Dialog::MFC {

class CSelectFolderDlg : public wxDialog {
public:
    enum { IDD = 353, IDC_PATH = 1221, IDC_BROWSE = 1202 };

    CSelectFolderDlg(bool mustExist, const char* newName, wxWindow* parent);

    // IDOK or IDCANCEL.
    int DoModal();
    std::filesystem::path GetPath() const { return m_logic.GetPath(); }

protected:
    virtual void OnBrowse();
    virtual void OnOK();

private:
    CSelectFolderLogic m_logic;
    wxTextCtrl* m_pPath = nullptr;
};

}  // namespace Tamrovel::Dialog::MFC
