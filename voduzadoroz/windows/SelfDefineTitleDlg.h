#pragma once
// Dialog 368 "自定义标题": the four lead teachers' titles ("主讲教师设置") and the course
// introduction's and three videos' titles ("授课录像"). The logic class holds the values; OK
// checks them and ends the dialog with them.

#include "voduzadoroz/SelfDefineTitleDlgLogic.h"

#include <wx/dialog.h>

#include <map>

class wxTextCtrl;

class CSelfDefineTitleDlg : public wxDialog {
public:
    enum { IDD = 368 };

    explicit CSelfDefineTitleDlg(wxWindow* parent, const CSelfDefineTitleDlgLogic& values);
    // The values shown; after OK the ones entered.
    CSelfDefineTitleDlgLogic& Logic() { return m_logic; }
    wxTextCtrl* Edit(int controlId) const;

private:
    void OnOK();
    void OnIntroText();

    CSelfDefineTitleDlgLogic m_logic;
    std::map<int, wxTextCtrl*> m_edits;
    // The course introduction's text last accepted (within its byte limit).
    wxString m_strAcceptedIntro;
};
