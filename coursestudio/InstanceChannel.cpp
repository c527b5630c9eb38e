/*
 * Carries one short message per connection over a Unix stream socket, from a second start to the
 * running copy. The listener binds the socket for the owner only, then a thread polls both the
 * socket and a wake pipe. Stop writes to the pipe, joins the thread and removes the socket file.
 * Each accepted connection is served on that thread: the peer's user is checked, its text is read
 * until it stops writing, decoded, handed to the callback and answered with "ok\n". The sender
 * writes, shuts down its writing side and waits for that answer within one deadline.
 */
#include "coursestudio/InstanceChannel.h"

#include "desktop/SingleInstanceLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* OpenPrefix = "open\n";
constexpr const char* RaiseText = "raise\n";
constexpr const char* Answer = "ok\n";

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path must fit in sun_path together with its closing NUL, which the copy below includes.
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

using Clock = std::chrono::steady_clock;

// Waits for the descriptor to be ready for the events; false when the deadline passed or it failed.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        // The time left is worked out anew on each round, so a poll that a signal interrupted and
        // that is retried does not stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        const int ready = ::poll(&entry, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A stream socket for the address of path; -1 when the path does not fit or no socket was made.
int MakeSocket(const std::filesystem::path& path, sockaddr_un& address)
{
    if (!FillAddress(path, address))
        return -1;
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Reads until the peer stops writing, the deadline passes or more than limit bytes came.
std::string ReadText(int fd, Clock::time_point deadline, size_t limit)
{
    std::string text;
    char buffer[4096];
    // The loop may take one buffer past limit, so a caller recognises a text that is too long by
    // its size being above limit; a read of 0 means the peer stopped writing.
    while (text.size() <= limit && WaitFor(fd, POLLIN, deadline)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

bool PeerIsSameUser(int connection)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
}

}  // namespace

std::string InstanceMessage::Encode() const
{
    return CoursePath.empty() ? std::string(RaiseText) : OpenPrefix + CoursePath.string();
}

std::optional<InstanceMessage> InstanceMessage::Decode(const std::string& text)
{
    if (text == RaiseText)
        return InstanceMessage{};
    const std::string prefix = OpenPrefix;
    // The prefix with no path after it is refused.
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::filesystem::path path = text.substr(prefix.size());
    // The sender made the path absolute; anything else (or a NUL) is no message of ours.
    if (!path.is_absolute() || text.find('\0') != std::string::npos)
        return std::nullopt;
    return InstanceMessage{std::move(path)};
}

std::filesystem::path CInstanceListener::SocketPath(const std::string& name)
{
    // Without a folder of the user's own the socket goes nowhere.
    const std::filesystem::path folder = Tamrovel::CSingleInstanceLock::RuntimeFolder(name);
    return folder.empty() ? folder : folder / (name + ".socket");
}

bool CInstanceListener::Listen(const std::filesystem::path& socketPath, std::function<void(InstanceMessage)> onMessage)
{
    // Stop comes first, so a second Listen replaces the running thread and socket instead of
    // keeping both.
    Stop();
    sockaddr_un address;
    const int fd = MakeSocket(socketPath, address);
    if (fd < 0)
        return false;
    // The caller holds the single-instance lock: a socket file still there is an ended copy's.
    ::unlink(socketPath.c_str());
    // The umask 077 makes bind create the socket file for the owner only; the old mask is restored
    // right after.
    const mode_t oldMask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(fd, 4) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(fd);
        // The socket file is removed only when this bind made it.
        if (bound)
            ::unlink(socketPath.c_str());
        return false;
    }
    m_socket = fd;
    m_path = socketPath;
    m_onMessage = std::move(onMessage);
    // The thread starts last, after the members it reads are set.
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CInstanceListener::Stop()
{
    if (m_thread.joinable()) {
        const char byte = 0;
        // The wake byte makes Run's poll return; the thread is joined before its descriptors are
        // closed, so it never polls a closed one.
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (int& fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        ::unlink(m_path.c_str());
        m_socket = -1;
        // The folder under /tmp made for the socket goes with it once the lock left it too.
        Tamrovel::CSingleInstanceLock::LeaveRuntimeFolder(m_path.parent_path(), m_path.stem().string());
    }
}

void CInstanceListener::Run()
{
    for (;;) {
        pollfd entries[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is checked before the socket, so Stop ends the thread even when a
        // connection is waiting.
        if (entries[1].revents)
            return;
        if (!(entries[0].revents & POLLIN))
            continue;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Connections are served one after another on this thread; the two-second read deadline
        // bounds how long one peer delays the next.
        Serve(connection);
        ::close(connection);
    }
}

void CInstanceListener::Serve(int connection)
{
    // A peer of another user is dropped before anything is read.
    if (!PeerIsSameUser(connection))
        return;
    // A peer that neither writes nor closes does not hold the listener for long.
    const std::string text = ReadText(connection, Clock::now() + std::chrono::seconds(2), MaxMessageBytes);
    if (text.size() > MaxMessageBytes)
        return;
    std::optional<InstanceMessage> message = InstanceMessage::Decode(text);
    if (!message)
        return;
    m_onMessage(std::move(*message));
    // The answer is sent only after the callback has returned, so the sender's true means the
    // message was taken; MSG_NOSIGNAL keeps a peer that is gone from raising SIGPIPE.
    [[maybe_unused]] const ssize_t written = ::send(connection, Answer, std::strlen(Answer), MSG_NOSIGNAL);
}

bool SendToRunningInstance(const std::filesystem::path& socketPath, const InstanceMessage& message,
                           int timeoutMilliseconds)
{
    sockaddr_un address;
    const int fd = MakeSocket(socketPath, address);
    if (fd < 0)
        return false;
    const std::string text = message.Encode();
    bool answered = false;
    // One deadline covers both the sending and the wait for the answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        size_t sent = 0;
        while (sent < text.size() && WaitFor(fd, POLLOUT, deadline)) {
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        // Shutting down the writing side lets the listener's read see the end of the message; the
        // answer must be exactly "ok\n".
        if (sent == text.size() && ::shutdown(fd, SHUT_WR) == 0) {
            answered = ReadText(fd, deadline, 16) == Answer;
        }
    }
    ::close(fd);
    return answered;
}
