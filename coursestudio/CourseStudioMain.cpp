// CourseStudio: the wx application around the application object of coursestudiowx. It ends with
// status 0 when it ran (or handed its course to the copy that runs already), 1 when its start was
// refused.
#include "coursestudio/windows/CourseStudioApp.h"
#include "coursestudio/windows/SplashWindow.h"

#include "coursestore/AppInfo.h"
#include "coursestore/FileType.h"
#include "promptkit/OpenWithChooser.h"
#include "promptkit/WxLocale.h"

#include <wx/app.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

class CCourseStudioWxApp : public wxApp {
public:
    bool OnInit() override
    {
        std::setlocale(LC_NUMERIC, "C");
        Tamrovel::Dialog::MFC::LoadWxChineseCatalog();
        Tamrovel::SetOpenWithChooser(&m_chooser);
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i].utf8_string());
        m_pApp = std::make_unique<CCourseStudioApp>(CAppInfo::GetInstance(), CCourseStudioApp::Options{});
        if (!m_pApp->InitInstance(args)) {
            m_nExitCode = m_pApp->ExitedForOtherCopy() ? 0 : 1;
            m_pApp.reset();
            // OnRun then gives the exit status without a main loop.
            m_bStarted = false;
        }
        return true;
    }

    int OnRun() override
    {
        if (!m_bStarted)
            return m_nExitCode;
        return wxApp::OnRun();
    }

    int OnExit() override
    {
        m_pApp.reset();
        Tamrovel::SetOpenWithChooser(nullptr);
        return wxApp::OnExit();
    }

    // A key or a click while the splash shows only closes it.
    int FilterEvent(wxEvent& event) override
    {
        return CSplashWindow::PreTranslateAppMessage(event) ? Event_Processed : Event_Skip;
    }

private:
    COpenWithChooser m_chooser;
    std::unique_ptr<CCourseStudioApp> m_pApp;
    bool m_bStarted = true;
    int m_nExitCode = 0;
};

wxIMPLEMENT_APP(CCourseStudioWxApp);
