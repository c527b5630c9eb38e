// SiteComposer: reads its one argument and runs the compose wizard; the program ends with it.
#include "sitecomposer/CompilerWizard.h"

#include "foundation/ProgramFolder.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <clocale>
#include <string>
#include <vector>

class CSiteComposerApp : public wxApp {
public:
    bool OnInit() override
    {
        std::setlocale(LC_NUMERIC, "C");
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i].utf8_string());
        if (!m_commandLine.Parse(ComposeCommandLine::FileNameArgument(args))) {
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
