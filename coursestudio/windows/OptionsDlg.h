#pragma once
// The options dialog "选项": what the program does at start, and whether Office imports ask about
// saving as HTML pages. The caller presets and stores Logic().

#include "coursestudio/OptionsDlgLogic.h"

#include <wx/dialog.h>

class CAppInfo;

class COptionsDlg : public wxDialog {
public:
    enum { IDD = 286, IDC_SHOW_DIALOG = 1129, IDC_LOAD_LAST = 1130, IDC_QUERY_OFFICE = 1198 };

    COptionsDlg(wxWindow* parent, const COptionsDlgLogic& preset);
    // The controls' state read into Logic() on OK.
    COptionsDlgLogic& Logic() { return m_logic; }

private:
    void Exchange(bool toControls);

    COptionsDlgLogic m_logic;
};
