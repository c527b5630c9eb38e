#pragma once
// The About box: the suite's picture and the version the build stamped into the program. A click on
// the picture closes it.

#include <wx/dialog.h>

#include <string>

class CAboutDlg : public wxDialog {
public:
    enum { IDD = 100, IDC_PICTURE = 1053, IDC_BUILD = 1209 };

    CAboutDlg(wxWindow* parent, const std::string& version);
    // "Build: " and the version ("" when the program carries none).
    static std::string BuildText(const std::string& version) { return "Build: " + version; }
    // The version stamped into this program.
    static std::string ProgramVersion();

    std::string m_strBuild;
};
