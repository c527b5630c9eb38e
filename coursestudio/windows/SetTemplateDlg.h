#pragma once
// Dialog 350 "设置模板": one of the installed templates for the course, with its preview.

#include "coursestore/SiteTemplates.h"
#include "promptkit/DialogResult.h"

#include <wx/dialog.h>

#include <filesystem>
#include <string>
#include <vector>

class CTemplatePicture;
class wxChoice;

class CSetTemplateDlg : public wxDialog {
public:
    enum { IDD = 350, IDC_TEMPLATES = 1200, IDC_PICTURE = 1053 };

    // name: the course's template, selected when installed (else the first).
    CSetTemplateDlg(wxWindow* parent, CSiteTemplates templates, const std::string& name);

    int DoModal() { return ShowModal() == wxID_OK ? Tamrovel::Dialog::MFC::IDOK : Tamrovel::Dialog::MFC::IDCANCEL; }

    std::string m_strTemplateName;  // the chosen template after IDOK

    wxChoice& Templates() { return *m_pTemplates; }
    CTemplatePicture& Picture() { return *m_pPicture; }
    // Shows the preview of the selected entry, as a selection change does.
    void ShowPreview();

private:
    CSiteTemplates m_templates;
    std::vector<std::string> m_names;
    wxChoice* m_pTemplates = nullptr;
    CTemplatePicture* m_pPicture = nullptr;
};
