/*
 * Runs an external program as a child in a process group of its own, with standard input from
 * /dev/null and standard output and error sent into one file, and then reaps it. Start spawns the
 * child, Wait polls it with a growing pause until it exits or a deadline passes, calling pump
 * between polls, and Kill kills the whole group and reaps the child. Each of these sets m_pid back
 * to -1, so a later Wait or Kill does nothing. The destructor calls Kill, so a running child never
 * outlives its object, and RunProgram wraps the three calls for a single run.
 */
#include "coursestore/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Tamrovel {

CChildProcess::~CChildProcess()
{
    Kill();
}

bool CChildProcess::Start(const std::vector<std::string>& argv, const std::filesystem::path& outputFile)
{
    // Only one pid is tracked, so Start refuses while a child is still held.
    if (argv.empty() || m_pid > 0)
        return false;
    // posix_spawnp needs a null-terminated char* array; the pointers stay valid because argv
    // outlives the call.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = outputFile.empty() ? std::string("/dev/null") : outputFile.string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so this dup2 copies the already opened output file onto stderr;
    // placed first, stderr would stay the parent's.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child the leader of a new group whose id is its pid, which is what
    // kill(-m_pid, ...) relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // An empty mask and every signal at its default keep the child from inheriting signals the
    // parent blocks or ignores.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number rather than setting errno; on failure m_pid is left as
    // it was.
    if (rc != 0)
        return false;
    m_pid = pid;
    return true;
}

bool CChildProcess::Wait(std::chrono::milliseconds timeout, int& exitCode, const std::function<void()>& pump)
{
    exitCode = -1;
    if (m_pid <= 0)
        return false;
    // A timeout of zero or less means no limit, because the deadline is only checked when
    // timeout.count() > 0.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Helpers the program left behind in its group go with it.
            kill(-m_pid, SIGKILL);
            m_pid = -1;
            // A normal exit with 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return true;
        }
        // EINTR just polls again; any other error forgets the pid without killing anything.
        if (r < 0 && errno != EINTR) {
            m_pid = -1;
            return false;
        }
        if (timeout.count() > 0 && std::chrono::steady_clock::now() >= deadline) {
            Kill();
            return false;
        }
        if (pump)
            pump();
        std::this_thread::sleep_for(pause);
        // The pause goes 2, 4, 8, 16, 32 ms and then stays at 50 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void CChildProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(-m_pid, SIGKILL);
    int status = 0;
    // The blocking waitpid reaps the killed child; it is retried only when a signal interrupts it.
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
    // Any false from Wait, which includes a failed waitpid, is reported through timedOut.
    if (!process.Wait(timeout, code)) {
        if (timedOut)
            *timedOut = true;
        return false;
    }
    // A child that ran but exited nonzero gives false with timedOut left false.
    return code == 0;
}

}  // namespace Tamrovel
