#include "coursestudio/windows/TemplatePreviewDlg.h"

#include "coursestudio/windows/TemplatePicture.h"

#include <wx/sizer.h>

CTemplatePreviewDlg::CTemplatePreviewDlg(wxWindow* parent, const std::filesystem::path& picture)
    : wxDialog(parent, IDD, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    // 520 by 401 dialog units.
    m_pPicture = new CTemplatePicture(this, IDC_PICTURE, wxDefaultPosition, ConvertDialogToPixels(wxSize(520, 401)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pPicture, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    m_pPicture->Load(picture);
    // The dialog has no button for Esc to stand for: Esc closes it as a dialog's Cancel does.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (IsEscapeKey(event))
            EndDialog(wxID_CANCEL);
        else
            event.Skip();
    });
}
