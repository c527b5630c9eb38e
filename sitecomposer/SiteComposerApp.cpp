// SiteComposer: reads its one argument and runs the compose wizard; the program ends with it.
#include "sitecomposer/CompilerWizard.h"

#include "foundation/ProgramFolder.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <clocale>

class CSiteComposerApp : public wxApp {
public:
    bool OnInit() override
    {
        std::setlocale(LC_NUMERIC, "C");
        if (argc < 2 || !m_commandLine.Parse(argv[1].utf8_string())) {
            wxMessageBox(wxString::FromUTF8("启动参数错误！"), wxString::FromUTF8("错误"), wxOK | wxICON_ERROR);
            return false;
        }
        {
            CCompilerWizard wizard("合成向导", nullptr, m_commandLine, Tamrovel::GetProgramFolder());
            SetTopWindow(&wizard);
            wizard.DoModal();
        }
        return false;
    }

    ComposeCommandLine m_commandLine;
};

wxIMPLEMENT_APP(CSiteComposerApp);
