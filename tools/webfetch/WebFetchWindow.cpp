// WebFetchWindow "<address>,<target folder>": WebFetch's run with a display (WebFetch hands it
// over when one is set). A progress window with Cancel shows while the download runs in a child
// ("WebFetch --fetch <address> <file>") that Cancel ends at once, and while the archive is
// unpacked. Exit status: 0 done, 1 failed (the reason on standard error), 2 cancelled.

#include "TemplateFetch.h"

#include "desktop/ChildProcess.h"
#include "foundation/PageBound.h"
#include "foundation/ProgramFolder.h"
#include "foundation/TextLocale.h"
#include "promptkit/ThreadStatusDlg.h"
#include "uikit/ProgramWindows.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace Tamrovel::WebFetch;

// The application object the toolkit needs for the progress window; main drives the work.
class WebFetchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

namespace {

// The reason the fetching child wrote, or a plain one.
std::string FetchFailure(const fs::path& log)
{
    std::string reason = "下载失败";
    if (FILE* file = std::fopen(log.c_str(), "rb")) {
        char buffer[2048];
        const size_t got = std::fread(buffer, 1, sizeof buffer, file);
        std::fclose(file);
        reason.assign(buffer, got);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
    }
    return reason;
}

// The job's worker: the download in a child, which a cancel ends at once, then the unpack, which
// a cancel stops at its next block. False with the reason (empty after a cancel) when it failed.
bool FetchAndUnpack(Tamrovel::CThreadTask& task, const FetchCommand& command, const CScratchFolder& scratch,
                    std::string& failure)
{
    const fs::path archive = scratch.Archive();
    Tamrovel::CChildProcess child;
    const fs::path fetcher = Tamrovel::GetProgramFolder() / "WebFetch";
    const fs::path log = archive.parent_path() / "fetch.log";
    if (!child.Start({fetcher.string(), "--fetch", command.url, archive.string()}, log)) {
        failure = "无法启动下载";
        return false;
    }
    const std::string fetching = "正在下载 " + command.url;
    int exitCode = 1;
    child.Wait(std::chrono::milliseconds(0), exitCode, [&] {
        if (task.IsCancelled()) {
            child.Kill();
            return;
        }
        // The archive is the one file the child writes.
        std::error_code ec;
        const auto bytes = fs::file_size(archive, ec);
        task.ShowStatus(fetching + "\n已下载 " + Tamrovel::ByteSizeText(ec ? 0 : bytes));
    });
    if (task.IsCancelled())
        return false;
    if (exitCode != 0) {
        failure = scratch.NameAsTarget(FetchFailure(log));
        return false;
    }
    task.ShowStatus("正在解压模板...");
    try {
        UnpackTemplate(archive, command.target, kTemplateLimits, [&task] { return task.IsCancelled(); });
    } catch (const std::exception& error) {
        if (!task.IsCancelled())
            failure = scratch.NameAsTarget(error.what());
        return false;
    }
    return true;
}

int RunWithWindow(int argc, char** argv, const FetchCommand& command, const CScratchFolder& scratch)
{
    wxApp::SetInstance(new WebFetchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return Fail("无法打开窗口");
    Tamrovel::Ui::SetProgramLocale();
    // Dialogs centred as they show; above the program that started this one and waits for it.
    Tamrovel::Ui::SetUpProgramWindows();
    int status = 0;
    {
        Tamrovel::Dialog::MFC::CThreadStatusDlg progress;
        progress.SetTitle("下载模板");
        std::string failure;
        const int state = progress.Run(
            [&](Tamrovel::CThreadTask& task) { return FetchAndUnpack(task, command, scratch, failure); });
        if (state == Tamrovel::CThreadTask::stateCancelled)
            status = 2;
        else if (state != Tamrovel::CThreadTask::stateDone)
            status = Fail(failure);
    }
    wxEntryCleanup();
    return status;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(WebFetchApp);

int main(int argc, char** argv)
{
    // Its first messages come before the window and its locale.
    Tamrovel::SetTextLocale();
    if (argc != 2)
        return Fail("用法：WebFetchWindow \"下载地址,本地文件夹\"");
    try {
        const FetchCommand command = ParseFetchArgument(argv[1]);
        const CScratchFolder scratch(command);
        return RunWithWindow(argc, argv, command, scratch);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
