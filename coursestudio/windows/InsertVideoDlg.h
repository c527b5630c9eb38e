#pragma once
// The video to insert ("插入视频文件"): an Internet address or a local media file, and whether it
// plays at once and shows its control bar.

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class CInsertVideoDlg : public wxDialog {
public:
    enum {
        IDC_INTERNET = 1251,
        IDC_UPLOAD = 1252,
        IDC_URL = 1199,
        IDC_FILE = 1255,
        IDC_BROWSE = 1256,
        IDC_AUTOPLAY = 1257,
        IDC_CONTROLS = 1258
    };
    explicit CInsertVideoDlg(wxWindow* parent);

    // The path of the checked choice and the two boxes as they stand (a cleared box gives false).
    bool TransferDataFromWindow() override;

    std::string m_strPath;
    bool m_bAutoPlay = false;
    bool m_bShowControls = false;

private:
    void Choose(bool internet);
    void OnBrowse(wxCommandEvent&);

    wxRadioButton* m_pInternet;
    wxRadioButton* m_pUpload;
    wxTextCtrl* m_pUrl;
    wxTextCtrl* m_pFile;
    wxCheckBox* m_pAutoPlay;
    wxCheckBox* m_pControls;
};
