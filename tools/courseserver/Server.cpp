/*
 * Serves HTTP on the loopback interface, one worker thread per open connection. Serve accepts
 * sockets and HandOver queues them, starting a thread only when no idle one can take the socket.
 * Each worker runs ServeConnections, which loops HandleConnection over queued sockets.
 * HandleRequest reads a head and body, asks Answer for the page or file, and lets the shared
 * Misbehaviour state bend the reply before sending it. The request counts for keep-alive and the
 * idle thread count are shared across threads: one under m_queueMutex, one atomic.
 */
#include "Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace Tamrovel::CourseServer {

namespace {

// A head longer than this fails with a 400. It is checked before each recv, so the last read can
// push it up to 8 KiB past the limit.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// Used as SO_RCVTIMEO on each connection, so a recv that waits longer fails and ends the
// connection. After a writer reply it is also the send timeout.
constexpr int kReceiveSeconds = 60;
// A kept connection that sends no next request in this time is closed, so it frees its thread.
constexpr auto kKeepAliveIdle = std::chrono::seconds(5);
// At most this many connections are held open between requests; beyond it replies close, so
// threads still return to the pool under many clients.
constexpr int kMaxHeldConnections = 64;
// A stalled reply is held at most this long, so a forgotten client does not keep a thread forever.
constexpr auto kMaxStall = std::chrono::minutes(5);

// more: the bytes that follow at once (MSG_MORE), so a head and its body leave in full segments.
bool SendAll(int fd, const char* data, std::size_t len, int more = 0)
{
    // A short send only advances data and len; the loop ends with true once every byte is out.
    while (len > 0) {
        const ssize_t sent = ::send(fd, data, len, MSG_NOSIGNAL | more);
        if (sent < 0 && errno == EINTR)
            continue;
        // Zero or an error other than EINTR, including EAGAIN after a send timeout, gives up.
        if (sent <= 0)
            return false;
        data += sent;
        len -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The file was opened when the path was checked: a name swapped afterwards changes nothing.
bool SendFileRange(int fd, const OpenedFile& file, unsigned long long offset, unsigned long long length)
{
    // sendfile advances position itself, so a retry after EINTR or a partial send resumes at the
    // right byte.
    off_t position = static_cast<off_t>(offset);
    while (length > 0) {
        // Each call asks for at most 1 GiB, so a 3 GiB range takes at least three calls.
        const ssize_t sent = ::sendfile(fd, file.Fd(), &position,
                                        static_cast<std::size_t>(std::min<unsigned long long>(length, 1 << 30)));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        length -= static_cast<unsigned long long>(sent);
    }
    return true;
}

// closed means the peer ended before any byte of a new request. failed covers errors, timeouts,
// overlong heads and ends in mid-request.
enum class HeadRead { complete, closed, failed };

// Reads up to and including the empty line that ends the head from what was read before and the
// socket; what follows stays in pending. A client that leaves before sending a byte has closed.
HeadRead ReadHead(int fd, std::string& pending, std::string& head)
{
    // The terminator is searched for before every recv, so a head left over from a pipelined read
    // completes with no socket read.
    char buffer[8192];
    for (;;) {
        const auto end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            return HeadRead::complete;
        }
        if (pending.size() > kMaxHeadBytes)
            return HeadRead::failed;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return pending.empty() && got == 0 ? HeadRead::closed : HeadRead::failed;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

// Whether a Connection header value holds the token, ignoring ASCII case.
bool HasToken(std::string value, std::string_view token)
{
    // Lower-casing the copy makes the match case-insensitive, so "Keep-Alive" matches a lower-case
    // token.
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t start = 0;
    // The last piece ends at value.size(); then start becomes size + 1 and the loop stops.
    // Example: "close, Keep-Alive" yields "close", then "keep-alive".
    while (start <= value.size()) {
        const auto comma = std::min(value.find(',', start), value.size());
        std::string_view piece(value.data() + start, comma - start);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        if (piece == token)
            return true;
        start = comma + 1;
    }
    return false;
}

std::string ReplyHead(const HttpResponse& response, unsigned long long contentLength, bool keepAlive = false)
{
    // Only chunked replies use HTTP/1.1, since chunked transfer needs it. All other replies are
    // HTTP/1.0.
    std::string head = std::string(response.chunked ? "HTTP/1.1 " : "HTTP/1.0 ") + std::to_string(response.status) +
                       " " + ReasonPhrase(response.status) + "\r\n";
    head += "Server: courseserver\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    // announcedLength, when set, goes out verbatim in place of the counted length, so a page can
    // announce a length that differs from the bytes sent.
    const std::string length = response.announcedLength.value_or(std::to_string(contentLength));
    if (!length.empty())
        head += "Content-Length: " + length + "\r\n";
    for (const auto& line : response.headerLines)
        head += line + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

Server::Server(DataFolder& data, PageRegistry& pages, std::size_t maxBodyBytes)
    : m_data(data),
      m_pages(pages),
      m_maxBodyBytes(maxBodyBytes)
{
}

// SO_REUSEADDR lets a restarted server bind a port still in TIME_WAIT. For port 0, getsockname
// reads back the port the kernel picked.
int Server::Listen(int port)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        throw std::runtime_error("bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
    if (::listen(m_listenFd, 64) < 0)
        throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void Server::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        // The 200 ms poll timeout makes the loop check m_stop at least five times a second, even
        // with no clients.
        const int ready = ::poll(&waiting, 1, 200);
        if (ready <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped, and the loop keeps listening.
        if (fd < 0)
            continue;
        // Replies of a kept connection must not wait for the client's delayed acknowledgement.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        HandOver(fd);
    }
    ::close(m_listenFd);
}

// m_idleThreads counts waiting threads plus those just started. Example: 2 idle and 3 queued
// sockets gives 2 < 3, so a thread starts and the count becomes 3.
void Server::HandOver(int fd)
{
    bool bNewThread = false;
    {
        const std::lock_guard lock(m_queueMutex);
        m_connections.push_back(fd);
        // A new thread only when every thread is busy, so a stalled client never holds up another.
        if (m_idleThreads < static_cast<int>(m_connections.size())) {
            bNewThread = true;
            ++m_idleThreads;
        }
    }
    if (bNewThread)
        std::thread([this] { ServeConnections(); }).detach();
    else
        m_queued.notify_one();
}

void Server::ServeConnections()
{
    // A thread that waited this long without a connection ends; a busy server keeps its threads.
    constexpr auto kIdleLimit = std::chrono::seconds(30);
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        // wait_for returns false only if the queue is still empty after the limit. The thread then
        // removes itself from the idle count before it exits.
        if (!m_queued.wait_for(lock, kIdleLimit, [this] { return !m_connections.empty(); })) {
            --m_idleThreads;
            return;
        }
        const int fd = m_connections.front();
        m_connections.pop_front();
        --m_idleThreads;
        // The mutex is released while serving, so HandOver and other workers are not blocked by a
        // slow client.
        lock.unlock();
        HandleConnection(fd);
        ::close(fd);
        lock.lock();
        ++m_idleThreads;
    }
}

HttpResponse Server::Answer(HttpRequest& request)
{
    // A context is built for each request and passes the data folder and the shared fault state to
    // pages.
    ServerContext context{m_data, m_faults};
    try {
        ParseTarget(request);
        if (!ParseBody(request))
            return HttpResponse::Text(400, "malformed request body");
        // Registered pages take precedence over files. Parse errors and page exceptions become 400
        // or 500 replies instead of tearing down the thread.
        if (const PageHandler* page = m_pages.Find(request.path))
            return (*page)(request, context);
        return ServeFile(request, context);
    } catch (const std::exception& error) {
        return HttpResponse::Text(500, std::string("server error: ") + error.what());
    }
}

// Incoming bytes are read and dropped until EOF or an error. The wait is capped at kMaxStall and
// ends early on Stop.
void Server::WaitForClientToLeave(int fd)
{
    const auto until = std::chrono::steady_clock::now() + kMaxStall;
    char buffer[4096];
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 200) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

bool Server::WaitForNextRequest(int fd, const std::string& pending)
{
    // Bytes already buffered are a pipelined request, so there is no need to poll.
    if (!pending.empty())
        return true;
    const auto until = std::chrono::steady_clock::now() + kKeepAliveIdle;
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        pollfd waiting{fd, POLLIN, 0};
        // Readable also covers EOF. ReadHead then reports closed and the loop ends.
        if (::poll(&waiting, 1, 200) > 0)
            return true;
    }
    return false;
}

bool Server::TryHold()
{
    // The counter is incremented first and then undone when over the cap. Example: with 64 held,
    // fetch_add returns 64, which fails the test, so the count goes back to 64.
    if (m_heldConnections.fetch_add(1) < kMaxHeldConnections)
        return true;
    m_heldConnections.fetch_sub(1);
    return false;
}

void Server::HandleConnection(int fd)
{
    timeval limit{kReceiveSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string pending;
    bool held = false;
    // held is shared across the connection's requests, so it takes a slot at most once and
    // releases it once below.
    while (HandleRequest(fd, pending, held) && WaitForNextRequest(fd, pending)) {
    }
    if (held)
        m_heldConnections.fetch_sub(1);
}

bool Server::HandleRequest(int fd, std::string& pending, bool& held)
{
    std::string head;
    HttpRequest request;
    const HeadRead read = ReadHead(fd, pending, head);
    if (read == HeadRead::closed)
        return false;
    // A malformed head gets a bare 400 with no body, and the connection is closed.
    if (read == HeadRead::failed || !ParseHead(head, request)) {
        const std::string reply = ReplyHead(HttpResponse::Text(400, ""), 0);
        SendAll(fd, reply.data(), reply.size());
        return false;
    }
    LogRequest('>', request.target);
    const std::string lengthText = request.Header("Content-Length");
    // strtoull gives 0 for text that is not a number, so such a request is read as bodiless.
    const unsigned long long length = lengthText.empty() ? 0 : std::strtoull(lengthText.c_str(), nullptr, 10);
    // An oversized body is never read. The 413 closes the connection, so the unread bytes are
    // never parsed as a request.
    if (length > m_maxBodyBytes) {
        const HttpResponse refused = HttpResponse::Text(413, "request body too large");
        const std::string reply = ReplyHead(refused, refused.body.size()) + refused.body;
        SendAll(fd, reply.data(), reply.size());
        return false;
    }
    // Bytes past this body already belong to the next request on the connection.
    std::string body(static_cast<std::size_t>(length), '\0');
    // Body bytes that came in with the head are used first, and only the remainder is read from
    // the socket.
    std::size_t filled = std::min<std::size_t>(pending.size(), body.size());
    std::memcpy(body.data(), pending.data(), filled);
    pending.erase(0, filled);
    while (filled < body.size()) {
        const ssize_t got = ::recv(fd, body.data() + filled, body.size() - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        filled += static_cast<std::size_t>(got);
    }
    request.body = std::move(body);

    HttpResponse response = Answer(request);
    // The misbehave page itself never consumes a fault, so setting a fault does not use it up on
    // the request that set it.
    const Fault fault = request.path == "test/misbehave" ? Fault::none : m_faults.Take(request);
    Misbehaviour::Apply(fault, request, response);
    // A stalled request gets no reply at all; the thread waits for the client to disconnect, then
    // closes.
    if (fault == Fault::stall) {
        WaitForClientToLeave(fd);
        return false;
    }

    const bool fromFile = response.file != nullptr;
    const unsigned long long bodyLength = fromFile ? response.fileLength : response.body.size();
    // Only a reply whose length is announced and sent whole leaves the connection usable.
    const bool whole = fault == Fault::none && !response.writer &&
                       (!response.announcedLength || *response.announcedLength == std::to_string(bodyLength));
    // TryHold runs only for a reply that could be kept alive and only until a slot is taken. If
    // the cap is reached, the reply says close.
    const bool keepAlive = whole && HasToken(request.Header("Connection"), "keep-alive") && (held || (held = TryHold()));
    // badLength announces 1000 bytes more than are sent, and the connection closes, so the client
    // waits for bytes that never come.
    const std::string replyHead = ReplyHead(response, fault == Fault::badLength ? bodyLength + 1000 : bodyLength,
                                            keepAlive);
    const bool bodyFollows = !response.headOnly && bodyLength > 0 && fault == Fault::none && !response.writer;
    // MSG_MORE holds back the head until the body follows, so both can share a packet. When no
    // body follows the head goes out at once.
    if (!SendAll(fd, replyHead.data(), replyHead.size(), bodyFollows ? MSG_MORE : 0))
        return false;
    if (response.headOnly)
        return keepAlive;
    if (response.writer) {
        // A client that stops reading must not hold the thread forever.
        timeval sendLimit{kReceiveSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        // Each chunk the writer sends checks m_stop, so a long writer ends after Stop. A writer
        // reply always closes the connection afterwards.
        response.writer([this, fd](std::string_view bytes) { return !m_stop && SendAll(fd, bytes.data(), bytes.size()); });
        return false;
    }
    if (fault == Fault::stallBody || fault == Fault::shortReply) {
        // Half is rounded down: a 7-byte body sends 3 bytes. shortReply then closes; stallBody
        // keeps the socket open until the client leaves.
        const unsigned long long half = bodyLength / 2;
        if (fromFile)
            SendFileRange(fd, *response.file, response.fileOffset, half);
        else
            SendAll(fd, response.body.data(), static_cast<std::size_t>(half));
        if (fault == Fault::stallBody)
            WaitForClientToLeave(fd);
        return false;
    }
    const bool sent = fromFile ? SendFileRange(fd, *response.file, response.fileOffset, response.fileLength)
                               : SendAll(fd, response.body.data(), response.body.size());
    // The end mark is logged only for a normally sent reply, not for faulted or streamed ones.
    LogRequest('<', request.target);
    return sent && keepAlive;
}

void Server::LogRequest(char mark, const std::string& target)
{
    if (!m_requestLog)
        return;
    // The monotonic clock's epoch is arbitrary, so only differences between log lines mean
    // anything.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::lock_guard lock(m_logMutex);
    std::fprintf(m_requestLog, "%lld %c %s\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()), mark,
                 target.c_str());
    // Each line is flushed so a reader sees it while the server is still running.
    std::fflush(m_requestLog);
}

}  // namespace Tamrovel::CourseServer
