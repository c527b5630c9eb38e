/*
 * Runs the courseserver program as a child process for one test, on a port it picks itself and
 * with a data folder of its own, reached over HTTP on 127.0.0.1. The constructor spawns the
 * program with its standard output on a pipe and reads the port from the first line through
 * ReadPort. Stop, which the destructor also runs, ends the server with SIGTERM, then SIGKILL if
 * needed, and reaps it. Url and Misbehave need the running server's port, while WriteWwwFile and
 * ReceivedFile work on the data folder the server serves from.
 */
#include "CourseServer.h"

#include "foundation/HttpClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace Tamrovel::Testing {

namespace fs = std::filesystem;

namespace {

// Reads the port line the server prints, waiting at most 20 s.
int ReadPort(int fd)
{
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Output may arrive in pieces, so bytes build up until a newline appears, and anything after
    // it is ignored.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // The deadline is checked again on each turn, so a poll that timed out or was interrupted
        // (both lead to continue) ends the loop here once 20 s have passed.
        if (left.count() <= 0)
            throw std::runtime_error("courseserver did not print its port within 20 s");
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Zero means end of file: every write end is closed, so the server exited or closed its
        // output without printing a full line.
        if (got <= 0)
            throw std::runtime_error("courseserver ended before printing its port");
        line.append(buffer, static_cast<std::size_t>(got));
    }
    // atoi stops at the first non-digit, so "43127\n" gives 43127, and a line without leading
    // digits gives 0.
    return std::atoi(line.c_str());
}

}  // namespace

CourseServer::CourseServer()
{
    fs::create_directories(m_data / "www");

    const std::string program = std::string(SUITE_PROGRAM_DIR) + "/courseserver";
    const std::string data = m_data.Path().string();
    // The server ends with this process, also when a test crashes. The kernel sends the signal
    // when the starting thread ends: the tests start their servers on the main thread.
    const std::string parent = std::to_string(::getpid());
    // --port 0 leaves the choice of a free port to the server, which is why the port has to be
    // read back from its output.
    std::vector<const char*> argv = {program.c_str(), "--port",       "0",    "--data", data.c_str(), "--test-pages",
                                     "--parent",      parent.c_str(), nullptr};

    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 copy on its standard output
    // survives the exec, because dup2 does not carry the flag over.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        m_pid = -1;
        // posix_spawn returns its error number instead of setting errno.
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }
    try {
        m_port = ReadPort(pipeFds[0]);
    } catch (...) {
        ::close(pipeFds[0]);
        // m_pid already names the child here, so Stop ends and reaps a server that never printed
        // its port.
        Stop();
        throw;
    }
    ::close(pipeFds[0]);
}

CourseServer::~CourseServer()
{
    Stop();
}

void CourseServer::Stop()
{
    // This covers a second call, from the destructor after an explicit Stop, and a failed spawn
    // that reset m_pid to -1.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // The server's pidfd becomes readable when it ends; it has 5 s before it is killed.
    const int ending = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    // If pidfd_open fails, there is no wait, and the checks below usually end with SIGKILL.
    if (ending >= 0) {
        pollfd ended{ending, POLLIN, 0};
        // poll is retried only when a signal interrupts it; readiness or the timeout leaves the
        // loop, and waitpid then judges the outcome.
        while (::poll(&ended, 1, 5000) < 0 && errno == EINTR) {
        }
        ::close(ending);
    }
    // WNOHANG reaps a server that already ended on SIGTERM; any other result means it still runs
    // after the grace period.
    if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Resetting the pid keeps later calls from signalling a process id the system may have reused.
    m_pid = -1;
}

std::string CourseServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void CourseServer::WriteWwwFile(const std::string& relative, std::string_view bytes) const
{
    const fs::path path = m_data / "www" / relative;
    fs::create_directories(path.parent_path());
    // trunc replaces any earlier file of that name; relative may hold subfolders, which are
    // created just above.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state reflects both a failed open and a failed write.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string CourseServer::ReceivedFile(const std::string& fieldName) const
{
    std::ifstream in(m_data / "received" / fieldName, std::ios::binary);
    std::ostringstream bytes;
    // A missing or empty file inserts no characters, so the result is an empty string either way.
    bytes << in.rdbuf();
    return bytes.str();
}

void CourseServer::Misbehave(const std::string& mode, int count, const std::string& command,
                             std::optional<long> filePos, const std::string& name) const
{
    // Only name is URL-encoded; mode and command go in as given. For example, ("short", 2, "",
    // 4096) yields test/misbehave?mode=short&count=2&filePos=4096.
    std::string query = "test/misbehave?mode=" + mode + "&count=" + std::to_string(count);
    if (!command.empty())
        query += "&command=" + command;
    if (filePos)
        query += "&filePos=" + std::to_string(*filePos);
    if (!name.empty())
        query += "&name=" + Net::CHttpClient::UrlEncode(name);
    Net::CHttpClient client;
    client.Request(Url(query).c_str(), Net::CHttpClient::requestGet, "TamrovelAgent");
}

}  // namespace Tamrovel::Testing
