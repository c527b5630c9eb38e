#pragma once
// The open-type dialog "设置打开类型": how a section's page opens (Book.OpenType 0-3).

#include <wx/dialog.h>

class COpenTypeDlg : public wxDialog {
public:
    explicit COpenTypeDlg(wxWindow* parent);
    // Checks the radio of m_nOpenType; OK stores the checked one's open type.
    int ShowModal() override;

    int m_nOpenType = 0;
};
