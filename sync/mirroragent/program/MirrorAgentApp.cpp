// MirrorAgent: synchronises one classroom package with its course on the server. Its one argument
// is the SyncCommandLine; a digest field of "-" is read from standard input. Exit status: 0 every
// task done, 1 refused start, a failure given up or a task that failed, 2 closed before the end
// without a failure.
#include "sync/mirroragent/windows/SyncDlg.h"

#include "coursestore/AppInfo.h"
#include "foundation/AtomicFile.h"
#include "uikit/ProgramMain.h"
#include "uikit/ProgramWindows.h"
#include "uikit/WxLocale.h"
#include "uikit/MessageBox.h"

#include <wx/app.h>

#include <malloc.h>

#include <iostream>

namespace {

// Planning a long node list allocates some hundreds of MB on the plan's worker thread. A thread's
// own heap grows a page at a time, a system call each, the main heap in larger steps; the
// program's other threads allocate little, so every thread takes the main heap. Set before main,
// ahead of every thread.
[[maybe_unused]] const int g_oneHeap = mallopt(M_ARENA_MAX, 1);

}  // namespace

class CSyncApp : public wxApp {
public:
    bool OnInit() override
    {
        Tamrovel::Ui::SetProgramLocale();
        // Dialogs centred as they show; above the program that started this one and waits for it.
        Tamrovel::Ui::SetUpProgramWindows();
        if (const auto& args = Tamrovel::Ui::ProgramArguments(); args.size() == 1)
            m_commandLine = Tamrovel::Sync::SyncCommandLine::Parse(args.front(), std::cin);
        if (!m_commandLine) {
            // Also for whoever started the program without a screen to read the box on.
            std::cerr << Tamrovel::Sync::SyncCommandLine::BadArguments << std::endl;
            Tamrovel::Ui::ShowMessage(
                nullptr, {Tamrovel::Sync::SyncCommandLine::BadArguments, "错误", Tamrovel::MessageIcon::Error});
        }
        return true;
    }

    int OnRun() override
    {
        if (!m_commandLine)
            return 1;
        const CAppInfo& settings = CAppInfo::GetInstance();
        Tamrovel::Sync::CSyncDlg dialog(nullptr, *m_commandLine, settings.GetSchoolName(),
                                        Tamrovel::File::GetScratchFolder(), settings.GetAppFolder() / "Port.txt");
        SetTopWindow(&dialog);
        dialog.CallAfter([&dialog] { dialog.Connect(); });
        dialog.ShowModal();
        SetTopWindow(nullptr);
        return dialog.ExitStatus();
    }

    std::optional<Tamrovel::Sync::SyncCommandLine> m_commandLine;
};

SUITE_IMPLEMENT_APP(CSyncApp);
