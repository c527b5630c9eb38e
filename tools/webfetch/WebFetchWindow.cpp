// WebFetchWindow "<address>,<target folder>": WebFetch's run with a display (WebFetch hands it
// over when one is set). A progress window with Cancel shows while the download runs in a child
// ("WebFetch --fetch <address> <file>") that Cancel ends at once, and while the archive is
// unpacked. Exit status: 0 done, 1 failed (the reason on standard error), 2 cancelled.

#include "TemplateFetch.h"

#include "desktop/ChildProcess.h"
#include "foundation/FolderOps.h"
#include "foundation/ProgramFolder.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>
#include <wx/progdlg.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;
using namespace Tamrovel::WebFetch;

// The application object the toolkit needs for the progress window; main drives the work.
class WebFetchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

namespace {

int RunWithWindow(int argc, char** argv, const FetchCommand& command, const fs::path& archive)
{
    wxApp::SetInstance(new WebFetchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return Fail("无法打开窗口");
    Tamrovel::Ui::LoadWxChineseCatalog();
    int status = 0;
    {
        wxProgressDialog progress(wxString::FromUTF8("下载模板"), wxString::FromUTF8("正在下载 " + command.url), 100,
                                  nullptr, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME | wxPD_SMOOTH);
        Tamrovel::CChildProcess child;
        const fs::path fetcher = Tamrovel::GetProgramFolder() / "WebFetch";
        const fs::path log = archive.parent_path() / "fetch.log";
        if (!child.Start({fetcher.string(), "--fetch", command.url, archive.string()}, log))
            return Fail("无法启动下载");
        bool cancelled = false;
        int exitCode = 1;
        child.Wait(std::chrono::milliseconds(0), exitCode, [&] {
            const auto bytes = Tamrovel::File::GetFolderSizeNoThrow(archive.parent_path());
            if (!progress.Pulse(wxString::FromUTF8("已下载 " + std::to_string(bytes / 1024) + " KB")) && !cancelled) {
                cancelled = true;
                child.Kill();
            }
        });
        if (cancelled || progress.WasCancelled())
            status = 2;
        else if (exitCode != 0) {
            std::string reason = "下载失败";
            if (FILE* file = std::fopen(log.c_str(), "rb")) {
                char buffer[2048];
                const size_t got = std::fread(buffer, 1, sizeof buffer, file);
                std::fclose(file);
                reason.assign(buffer, got);
                while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
                    reason.pop_back();
            }
            std::fprintf(stderr, "%s\n", reason.c_str());
            status = 1;
        } else {
            progress.Pulse(wxString::FromUTF8("正在解压模板..."));
            std::atomic<bool> cancel{false};
            std::atomic<bool> finished{false};
            std::string failure;
            std::thread worker([&] {
                try {
                    UnpackTemplate(archive, command.target, {}, &cancel);
                } catch (const std::exception& error) {
                    failure = error.what();
                }
                finished = true;
            });
            while (!finished) {
                if (!progress.Pulse())
                    cancel = true;
                wxMilliSleep(50);
            }
            worker.join();
            if (cancel)
                status = 2;
            else if (!failure.empty())
                status = Fail(failure);
        }
    }
    wxEntryCleanup();
    return status;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(WebFetchApp);

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("用法：WebFetchWindow \"下载地址,本地文件夹\"");
    try {
        const FetchCommand command = ParseFetchArgument(argv[1]);
        const CScratchFolder scratch(command);
        return RunWithWindow(argc, argv, command, scratch.Archive());
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
