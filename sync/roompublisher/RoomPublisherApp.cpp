// RoomPublisher: sends a classroom package folder to the course server through MirrorAgent, after
// the folder choice and the connect wizard. Takes no arguments; does not wait for MirrorAgent.
// Exit status: 0 MirrorAgent started, 1 failed, 2 cancelled.
#include "sync/roompublisher/windows/FormatFolderDlg.h"

#include "coursestore/AppInfo.h"
#include "desktop/ProgramStart.h"
#include "foundation/ProgramFolder.h"
#include "uikit/ProgramMain.h"
#include "uikit/ProgramWindows.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>

class CRoomPublisherApp : public wxApp {
public:
    bool OnInit() override
    {
        Tamrovel::Ui::SetProgramLocale();
        // Dialogs centred as they show; above the program that started this one and waits for it.
        Tamrovel::Ui::SetUpProgramWindows();
        return true;
    }

    int OnRun() override
    {
        return RunRoomPublisher(Tamrovel::GetProgramFolder(), CAppInfo::GetInstance().GetSchoolName(),
                                StartProgramWithInput);
    }
};

SUITE_IMPLEMENT_APP(CRoomPublisherApp);
