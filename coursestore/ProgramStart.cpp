/*
 * Starts outside programs without waiting for them. StartProgram spawns argv[0] as a path with the
 * current environment. StartProgramWithInput also connects the child's standard input to one end
 * of a socket pair, sends the input, and shuts the end down so the child sees end of input. In
 * both, a detached thread reaps the child. SyncCommandLine only joins its fields with "|".
 */
#include "coursestore/ProgramStart.h"

#include "foundation/StringUtil.h"

#include <cerrno>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace Tamrovel;

bool StartProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    // The pointers point into argv's strings, so argv must outlive the spawn call.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn takes args[0] as a path and does no PATH search.
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // Not waited for; a thread of its own collects the ended program.
    std::thread([pid] {
        int status = 0;
        // Collecting the exit status keeps the ended child from staying a zombie.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::string SyncCommandLine(const std::string& server, const std::string& packageFile, int direction,
                            const std::string& userName, const std::string& digestField, long courseId)
{
    // Example: ("s", "p", 1, "u", "d", 7) gives "s|p|1|u|d|7".
    return FormatText("%s|%s|%d|%s|%s|%ld", server.c_str(), packageFile.c_str(), direction, userName.c_str(),
                      digestField.c_str(), courseId);
}

bool StartProgramWithInput(const std::vector<std::string>& argv, const std::string& input)
{
    if (argv.empty())
        return false;
    // A socket pair rather than a pipe: a program that ends before reading must not kill us with
    // SIGPIPE (send with MSG_NOSIGNAL).
    int fds[2];
    // SOCK_CLOEXEC keeps both ends out of the child, except the copy dup2 makes on standard input,
    // which does not inherit the flag.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the child's end is closed, so the child sees end of input once fds[0]
    // closes too.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    size_t sent = 0;
    while (sent < input.size()) {
        // A call interrupted by a signal is retried. Any other error, or zero bytes sent, stops
        // sending, and the call still returns true.
        const ssize_t n = send(fds[0], input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    // Shutting down for writing ends the child's input even while another descriptor to this end
    // exists.
    shutdown(fds[0], SHUT_WR);
    close(fds[0]);
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

