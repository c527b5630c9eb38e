// SiteComposer: reads its one argument and runs the compose wizard; the program ends with it. Its
// exit status tells the starter how the run ended: 0 composed, 1 failed or refused, 2 cancelled.
#include "sitecomposer/windows/CompilerWizard.h"
#include "sitecomposer/windows/FinishPropertyPage.h"

#include "coursestore/AppInfo.h"
#include "foundation/ProgramFolder.h"
#include "uikit/WxLocale.h"
#include "uikit/MessageBox.h"
#include "uikit/ProgramMain.h"
#include "uikit/ProgramWindows.h"

#include <wx/app.h>

#include <cstdio>
#include <string>
#include <vector>

class CSiteComposerApp : public wxApp {
public:
    bool OnInit() override
    {
        Tamrovel::Ui::SetProgramLocale();
        // Dialogs centred as they show; above the program that started this one and waits for it.
        Tamrovel::Ui::SetUpProgramWindows();
        m_bStarted = m_commandLine.Parse(ComposeCommandLine::FileNameArgument(Tamrovel::Ui::ProgramArguments()));
        if (!m_bStarted)
            Tamrovel::Ui::ShowMessage(nullptr, {"启动参数错误！", "错误", Tamrovel::MessageIcon::Error});
        // True even for a refused start: OnRun then gives the exit status.
        return true;
    }

    int OnRun() override
    {
        if (!m_bStarted)
            return ExitFailed;
        CCompilerWizard wizard("合成向导", nullptr, m_commandLine, Tamrovel::GetProgramFolder(),
                               CAppInfo::GetInstance().GetProjectsFolder());
        SetTopWindow(&wizard);
        const int result = wizard.DoModal();
        SetTopWindow(nullptr);
        const ComposeExitStatus status = wizard.ExitStatus(result);
        // Also for whoever started the program and reads no screen: why the composition failed.
        if (const std::string failure = wizard.FinishPage().Logic().CompositionFailure();
            status == ExitFailed && !failure.empty())
            std::fprintf(stderr, "SiteComposer: %s\n", failure.c_str());
        return status;
    }

    ComposeCommandLine m_commandLine;
    bool m_bStarted = false;
};

SUITE_IMPLEMENT_APP(CSiteComposerApp);
