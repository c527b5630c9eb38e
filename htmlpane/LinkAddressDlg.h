#pragma once
// The address of a web link ("超级链接"): one line beside the label "URL(&U):", drawn with its
// mnemonic letter underlined, and OK and Cancel.

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

namespace Tamrovel::Control::MFC {

class CLinkAddressDlg : public wxDialog {
public:
    enum { IDC_URL = 1001 };
    // The line starts with the address given, or "http://" when it is empty.
    CLinkAddressDlg(wxWindow* parent, const std::string& url);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    std::string m_strUrl;

private:
    wxTextCtrl* m_pUrl;
};

}  // namespace Tamrovel::Control::MFC
