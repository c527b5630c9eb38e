// WebFetch "<address>,<target folder>": downloads a template archive and unpacks it into the
// target folder. With a display, WebFetchWindow beside it takes over the run in this process (it
// shows progress with Cancel and downloads through "WebFetch --fetch <address> <file>"), so that
// WebFetch itself loads no window libraries: most of its runs have no window to show.
// Exit status: 0 done, 1 failed (the reason on standard error), 2 cancelled.

#include "TemplateFetch.h"

#include "foundation/ProgramFolder.h"
#include "foundation/TextLocale.h"

#include <cstdlib>
#include <unistd.h>

using namespace Tamrovel::WebFetch;

namespace {

bool HasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv)
{
    Tamrovel::SetTextLocale();
    if (argc == 4 && std::string(argv[1]) == "--fetch") {
        try {
            DownloadToFile(argv[2], argv[3]);
            return 0;
        } catch (const std::exception& error) {
            return Fail(error.what());
        }
    }
    if (argc != 2)
        return Fail("用法：WebFetch \"下载地址,本地文件夹\"");
    try {
        if (HasDisplay()) {
            const std::string window = (Tamrovel::GetProgramFolder() / "WebFetchWindow").string();
            ::execv(window.c_str(), argv);
            return Fail("无法打开窗口");
        }
        const FetchCommand command = ParseFetchArgument(argv[1]);
        const CScratchFolder scratch(command);
        try {
            DownloadToFile(command.url, scratch.Archive());
            UnpackTemplate(scratch.Archive(), command.target);
        } catch (const std::exception& error) {
            return Fail(scratch.NameAsTarget(error.what()));
        }
        return 0;
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
