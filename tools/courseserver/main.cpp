// courseserver --port N --data DIR [--test-pages] [--max-body BYTES] [--parent PID] [--request-log FILE]
// Serves the course pages and the files of DIR/www on 127.0.0.1; prints the port it took. With
// --parent it ends when the process PID (the test that started it) ends, however that ends. With
// --request-log each request's arrival and the end of its reply are appended to FILE (Server.h).

#include "BookDataPages.h"
#include "CourseMgrPages.h"
#include "CourseSitePages.h"
#include "DataFolder.h"
#include "LoginPages.h"
#include "PageRegistry.h"
#include "Server.h"
#include "TemplatePages.h"

#include "foundation/FolderOps.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

Tamrovel::CourseServer::Server* g_server = nullptr;

void OnSignal(int)
{
    g_server->Stop();
}

int Usage()
{
    std::fprintf(stderr, "usage: courseserver --port N --data DIR [--test-pages] [--max-body BYTES] "
                         "[--parent PID] [--request-log FILE]\n");
    return 2;
}

struct Options {
    int port = -1;
    std::string dataDir;
    bool testPages = false;
    std::size_t maxBody = std::size_t{1} << 30;
    pid_t parent = 0;
    std::string requestLog;
};

// The options of the command line; none when it is not as Usage says.
std::optional<Options> ParseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
            options.port = std::atoi(argv[++i]);
        else if (arg == "--data" && i + 1 < argc)
            options.dataDir = argv[++i];
        else if (arg == "--test-pages")
            options.testPages = true;
        else if (arg == "--max-body" && i + 1 < argc)
            options.maxBody = static_cast<std::size_t>(std::strtoull(argv[++i], nullptr, 10));
        else if (arg == "--parent" && i + 1 < argc)
            options.parent = static_cast<pid_t>(std::atol(argv[++i]));
        else if (arg == "--request-log" && i + 1 < argc)
            options.requestLog = argv[++i];
        else
            return std::nullopt;
    }
    if (options.port < 0 || options.port > 65535 || options.dataDir.empty())
        return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace Tamrovel::CourseServer;
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options)
        return Usage();
    const auto& [port, dataDir, testPages, maxBody, parent, requestLog] = *options;
    if (parent > 0) {
        // A test that crashes runs no clean-up: its server must not outlive it and keep the
        // test's output open. A parent that ended before the signal was asked for is seen here.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            return 1;
    }

    std::error_code error;
    if (!std::filesystem::is_directory(dataDir, error)) {
        std::fprintf(stderr, "courseserver: no data folder %s\n", dataDir.c_str());
        return 1;
    }
    DataFolder data(dataDir);
    for (const char* folder : {"www", "received"})
        std::filesystem::create_directories(data.Folder(folder), error);
    // What the uploads and template archives of a killed server left.
    Tamrovel::File::RemoveOrphanedTempFiles(data.Folder("BookData"), true);
    Tamrovel::File::RemoveOrphanedTempFiles(data.Folder("CourseSites"), true);
    Tamrovel::File::RemoveOrphanedTempFiles(data.Folder("downloads"), false);

    PageRegistry pages;
    AddCourseMgrPages(pages);
    AddCourseSitePages(pages);
    AddLoginPages(pages);
    AddTemplatePages(pages);
    AddBookDataPages(pages);
    if (testPages)
        AddTestPages(pages);

    Server server(data, pages, maxBody);
    g_server = &server;
    if (!requestLog.empty()) {
        std::FILE* log = std::fopen(requestLog.c_str(), "a");
        if (!log) {
            std::fprintf(stderr, "courseserver: cannot write %s\n", requestLog.c_str());
            return 1;
        }
        server.SetRequestLog(log);
    }
    try {
        const int taken = server.Listen(port);
        std::printf("%d\n", taken);
        std::fflush(stdout);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "courseserver: %s\n", failure.what());
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    server.Serve();
    // Connection threads may still hold stalled clients: leave without running destructors.
    std::fflush(stdout);
    _exit(0);
}
