/*
 * The modal preview dialog, which shows one picture file in a CTemplatePicture. DoModal maps
 * wxID_OK to IDOK and every other result to IDCANCEL.
 */
#pragma once
// Dialog 299: the preview picture of the course's template, nothing else.

#include "promptkit/DialogResult.h"

#include <wx/dialog.h>

#include <filesystem>

class CTemplatePicture;

class CTemplatePreviewDlg : public wxDialog {
public:
    enum { IDD = 299, IDC_PICTURE = 1053 };

    CTemplatePreviewDlg(wxWindow* parent, const std::filesystem::path& picture);
    int DoModal() { return ShowModal() == wxID_OK ? Tamrovel::Dialog::MFC::IDOK : Tamrovel::Dialog::MFC::IDCANCEL; }
    CTemplatePicture& Picture() { return *m_pPicture; }

private:
    CTemplatePicture* m_pPicture = nullptr;
};
