#pragma once
// Dialog 371 "模板下载": the course server's templates of a type with the preview of the one
// selected; OK gives the chosen name. The previews go to a private temporary folder of the user.

#include "foundation/AtomicFile.h"
#include "promptkit/DialogResult.h"

#include <wx/dialog.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CAppInfo;
class CTemplatePicture;
class wxListBox;

class CDownloadTemplateDlg : public wxDialog {
public:
    enum { IDD = 371, IDC_LIST = 1132, IDC_PICTURE = 1053 };

    CDownloadTemplateDlg(wxWindow* parent, const CAppInfo& appInfo);
    ~CDownloadTemplateDlg() override;

    // Loads the list first: a failure shows its text (caption "错误") and gives IDCANCEL at once.
    int DoModal();

    std::string m_strType = "Templates";
    std::string m_strName;  // the chosen template after IDOK

    CTemplatePicture& Picture() { return *m_pPicture; }
    wxListBox& List() { return *m_pList; }
    // Shows the preview of the selected name, as a selection change does.
    void OnSelectTemplate();

private:
    void OnOK();

    const CAppInfo& m_appInfo;
    std::vector<std::string> m_names;
    // A folder of this dialog alone, so no other user or program can plant the picture.
    std::optional<Tamrovel::File::CTemporaryFolder> m_preview;
    wxListBox* m_pList = nullptr;
    CTemplatePicture* m_pPicture = nullptr;
};
