// SiteComposer: reads its one argument and runs the compose wizard; the program ends with it. Its
// exit status tells the starter how the run ended: 0 composed, 1 failed or refused, 2 cancelled.
#include "sitecomposer/windows/CompilerWizard.h"

#include "foundation/ProgramFolder.h"
#include "uikit/WxLocale.h"
#include "uikit/MessageBox.h"
#include "uikit/ProgramWindows.h"

#include <wx/app.h>

#include <string>
#include <vector>

class CSiteComposerApp : public wxApp {
public:
    bool OnInit() override
    {
        Tamrovel::Ui::SetProgramLocale();
        // Dialogs centred as they show; above the program that started this one and waits for it.
        Tamrovel::Ui::SetUpProgramWindows();
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i].utf8_string());
        m_bStarted = m_commandLine.Parse(ComposeCommandLine::FileNameArgument(args));
        if (!m_bStarted)
            Tamrovel::Ui::ShowMessage(nullptr, {"启动参数错误！", "错误", Tamrovel::MessageIcon::Error});
        // True even for a refused start: OnRun then gives the exit status.
        return true;
    }

    int OnRun() override
    {
        if (!m_bStarted)
            return ExitFailed;
        CCompilerWizard wizard("合成向导", nullptr, m_commandLine, Tamrovel::GetProgramFolder());
        SetTopWindow(&wizard);
        const int result = wizard.DoModal();
        SetTopWindow(nullptr);
        return wizard.ExitStatus(result);
    }

    ComposeCommandLine m_commandLine;
    bool m_bStarted = false;
};

wxIMPLEMENT_APP(CSiteComposerApp);
