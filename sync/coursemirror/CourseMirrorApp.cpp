// CourseMirror: mirrors a composed course site into the course's folder on the course server.
// Arguments: the course id, course name, teacher's name and site folder, as four arguments or as
// the one text "id,name,teacher,folder". Exit status: 0 all done, 1 refused start, failure or files
// that could not be sent or deleted, 2 closed before the end.
#include "sync/coursemirror/windows/MirrorDlg.h"

#include "coursestore/AppInfo.h"
#include "foundation/PathUtil.h"
#include "foundation/ProgramFolder.h"
#include "uikit/ProgramMain.h"
#include "uikit/ProgramWindows.h"
#include "uikit/WxLocale.h"
#include "uikit/MessageBox.h"

#include <wx/app.h>

class CMirrorApp : public wxApp {
public:
    bool OnInit() override
    {
        Tamrovel::Ui::SetProgramLocale();
        // Dialogs centred as they show; above the program that started this one and waits for it.
        Tamrovel::Ui::SetUpProgramWindows();
        m_bStarted = m_commandLine.ParseArguments(Tamrovel::Ui::ProgramArguments());
        if (!m_bStarted)
            Tamrovel::Ui::ShowMessage(nullptr, {"启动参数错误！", "错误", Tamrovel::MessageIcon::Error});
        return true;
    }

    int OnRun() override
    {
        if (!m_bStarted)
            return 1;
        const std::string server = CAppInfo::GetInstance().GetServerURL();
        auto* dialog = new CMirrorDlg(m_commandLine, server, Tamrovel::GetProgramFolder() / "Port.txt");
        SetTopWindow(dialog);
        const int result = dialog->RunModal();
        const FolderMirrorJob* job = dialog->Logic().Job();
        const bool finished = job && job->IsFinished();
        const long failed = dialog->Logic().FailedFiles();
        SetTopWindow(nullptr);
        dialog->Destroy();
        if (finished)
            // A job that ended with files it could not send or delete failed.
            return failed == 0 ? 0 : 1;
        return result == CMirrorDlgLogic::ResultCancelled ? 1 : 2;
    }

    MirrorCommandLine m_commandLine;
    bool m_bStarted = false;
};

SUITE_IMPLEMENT_APP(CMirrorApp);
