#pragma once
// The classroom link dialog "翠岭课堂链接设置": site address, course and teacher name, and either
// the guest choice or a user name and password; OK builds m_strLink.

#include "sitecomposer/TvkLinkDlgLogic.h"

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxTextCtrl;

class CTvkLinkDlg : public wxDialog {
public:
    enum {
        IDC_SITE = 1000,
        IDC_PASSWORD = 1012,
        IDC_USERNAME = 1002,
        IDC_TEACHER = 1003,
        IDC_COURSE = 1008,
        IDC_GUEST = 1016
    };

    explicit CTvkLinkDlg(wxWindow* parent);
    void OnGuestClicked();
    void OnOK();

    std::string m_strLink;

private:
    std::string Text(int id) const;
    wxCheckBox* m_pGuest = nullptr;
};
