// LectureCapture: records one lecture into the project named on its command line
// (LectureCapture "<folder>/Template.prj") and ends. Exit status 0 after a recording whose stream
// was made, 1 when the start was refused or failed, 2 when the teacher closed the window.
#include "lecturecapture/windows/MainForm.h"

#include "desktop/SingleInstanceLock.h"
#include "uikit/ProgramMain.h"
#include "uikit/ProgramWindows.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>
#include <wx/image.h>

#include <string>

class CLectureCaptureApp : public wxApp {
public:
    bool OnInit() override
    {
        Tamrovel::Ui::SetProgramLocale();
        // Dialogs centred as they show; above the program that started this one and waits for it.
        Tamrovel::Ui::SetUpProgramWindows();
        // The status pane and the pointers show GIF pictures.
        wxInitAllImageHandlers();
        // The whole command line is the project file's path, blanks and all.
        const std::vector<std::string>& args = Tamrovel::Ui::ProgramArguments();
        std::string commandLine;
        for (size_t i = 0; i < args.size(); ++i)
            commandLine += (i > 0 ? " " : "") + args[i];
        m_pMain = Tamrovel::Recorder::StartMain(commandLine, m_nExitCode, &m_pInstanceLock);
        if (m_pMain)
            m_pMain->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
                if (event.GetEventObject() == m_pMain) {
                    m_nExitCode = m_pMain->ExitCode();
                    m_pMain = nullptr;
                }
                event.Skip();
            });
        return true;
    }

    int OnRun() override
    {
        if (!m_pMain)
            return m_nExitCode;
        wxApp::OnRun();
        return m_nExitCode;
    }

private:
    Tamrovel::Recorder::frmMain* m_pMain = nullptr;
    std::unique_ptr<Tamrovel::CSingleInstanceLock> m_pInstanceLock;
    int m_nExitCode = 1;
};

SUITE_IMPLEMENT_APP(CLectureCaptureApp);
