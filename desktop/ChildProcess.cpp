#include "desktop/ChildProcess.h"

#include "foundation/ThreadTask.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Tamrovel {

CChildProcess::~CChildProcess()
{
    Kill();
}

namespace {

std::mutex g_starterMutex;
std::string g_starterWindow;

// This program's environment for a program it starts: a waited-for program is told this program's
// window (or what this program was told), one started without waiting is told none.
std::vector<std::string> ChildEnvironment(bool waited)
{
    const std::string prefix = std::string(StarterWindowVariable) + "=";
    std::vector<std::string> entries;
    std::string own;
    {
        std::lock_guard lock(g_starterMutex);
        own = g_starterWindow;
    }
    for (char** entry = environ; entry && *entry; ++entry) {
        const bool starter = std::strncmp(*entry, prefix.c_str(), prefix.size()) == 0;
        if (!starter || (waited && own.empty()))
            entries.emplace_back(*entry);
    }
    if (waited && !own.empty())
        entries.push_back(prefix + own);
    return entries;
}

// argv[0] is searched in PATH when it holds no "/". The child starts with no blocked and no
// ignored signals, whatever this process set up for itself, and with the environment given.
int SpawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions, bool ownGroup,
                 bool waited, pid_t& pid)
{
    std::vector<std::string> environment = ChildEnvironment(waited);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownGroup)
        flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&attr, flags);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);

    const int rc = posix_spawnp(&pid, args[0], actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    return rc;
}

// Collects a program nobody waits for, so it leaves no zombie behind.
void ReapWhenEnded(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

void SetStarterWindow(std::string windowId)
{
    std::lock_guard lock(g_starterMutex);
    g_starterWindow = std::move(windowId);
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const std::filesystem::path& outputFile, int inherited)
{
    if (argv.empty() || m_pid > 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = outputFile.empty() ? std::string("/dev/null") : outputFile.string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A duplicate is open across the start whatever the original's close-on-exec flag; one that
    // is descriptor 3 already is moved out of the way first.
    constexpr int kInheritedFd = 3;
    if (inherited == kInheritedFd)
        posix_spawn_file_actions_adddup2(&actions, inherited, kInheritedFd + 1);
    if (inherited >= 0)
        posix_spawn_file_actions_adddup2(&actions, inherited == kInheritedFd ? kInheritedFd + 1 : inherited,
                                         kInheritedFd);

    pid_t pid = -1;
    const int rc = SpawnProgram(argv, &actions, true, true, pid);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    m_pid = pid;
    return true;
}

bool StartDetachedProgram(const std::vector<std::string>& argv, const std::string* input)
{
    if (argv.empty())
        return false;
    // A group of its own: the starter's starter may end the starter's group when it returns.
    if (!input) {
        pid_t pid = -1;
        if (SpawnProgram(argv, nullptr, true, false, pid) != 0)
            return false;
        ReapWhenEnded(pid);
        return true;
    }
    // A socket pair rather than a pipe: a program that ends before reading must not kill us with
    // SIGPIPE (send with MSG_NOSIGNAL).
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    pid_t pid = -1;
    const int spawned = SpawnProgram(argv, &actions, true, false, pid);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    size_t sent = 0;
    while (sent < input->size()) {
        const ssize_t n = send(fds[0], input->data() + sent, input->size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    shutdown(fds[0], SHUT_WR);
    close(fds[0]);
    ReapWhenEnded(pid);
    return true;
}

bool CChildProcess::Wait(std::chrono::milliseconds timeout, int& exitCode, const std::function<void()>& pump)
{
    exitCode = -1;
    if (m_pid <= 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Helpers the program left behind in its group go with it.
            kill(-m_pid, SIGKILL);
            m_pid = -1;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return true;
        }
        if (r < 0 && errno != EINTR) {
            m_pid = -1;
            return false;
        }
        if (timeout.count() > 0 && std::chrono::steady_clock::now() >= deadline) {
            Kill();
            return false;
        }
        // The job this wait belongs to was cancelled: its program goes with it.
        if (const CThreadTask* task = CThreadTask::Current(); task && task->IsCancelled()) {
            Kill();
            return false;
        }
        if (pump)
            pump();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void CChildProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(-m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

bool RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, bool* timedOut,
                const std::filesystem::path& outputFile)
{
    if (timedOut)
        *timedOut = false;
    CChildProcess process;
    if (!process.Start(argv, outputFile))
        return false;
    int code = -1;
    if (!process.Wait(timeout, code)) {
        if (timedOut)
            *timedOut = true;
        return false;
    }
    return code == 0;
}

}  // namespace Tamrovel
