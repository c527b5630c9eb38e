// faultproxy --target PORT [--port N] [--cut-every BYTES [--jitter BYTES] [--seed N]]
//            [--cut-at BYTES] [--stall-at BYTES] [--delay MS]
// A loopback proxy for tests: accepts connections on 127.0.0.1 (port 0 takes a free one, which it
// prints on the first line of its output) and carries each to 127.0.0.1:PORT, misbehaving as asked:
//   --cut-every  each connection is cut (both sides closed) once it has carried this many bytes
//                (both directions counted), plus up to --jitter more, drawn for each connection
//                ("cut connection" is printed)
//   --cut-at     once all connections together have carried this many bytes, every connection
//                is cut and every later one is closed at once: the link is down ("cut" is printed,
//                then "refused" for each connection closed at once)
//   --stall-at   once all connections together have carried this many bytes, nothing more passes
//                in either direction, though every connection stays open ("stalled" is printed)
//   --delay      every block passed on waits this long first
// It ends on SIGTERM or SIGINT.

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace {

struct Options {
    int port = 0;
    int target = -1;
    long long cutEvery = -1;
    long long jitter = 0;
    unsigned seed = 0;
    long long cutAt = -1;
    long long stallAt = -1;
    int delayMs = 0;
};

Options g_options;
std::atomic<long long> g_total{0};
std::atomic<bool> g_down{false};
std::atomic<bool> g_stalled{false};
std::mutex g_outputMutex;
std::mutex g_randomMutex;
std::mt19937_64 g_random;

void Say(const char* line)
{
    std::lock_guard guard(g_outputMutex);
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Counts bytes carried in all connections and notes the moments the link goes down or stalls.
void CountTotal(long long bytes)
{
    const long long total = g_total.fetch_add(bytes) + bytes;
    if (g_options.cutAt >= 0 && total >= g_options.cutAt && !g_down.exchange(true))
        Say("cut");
    if (g_options.stallAt >= 0 && total >= g_options.stallAt && !g_stalled.exchange(true))
        Say("stalled");
}

// How many of count bytes may pass before the link's total reaches a limit.
long long AllowedOfTotal(long long count)
{
    long long allowed = count;
    const long long total = g_total.load();
    for (const long long limit : {g_options.cutAt, g_options.stallAt})
        if (limit >= 0)
            allowed = std::min(allowed, std::max(0LL, limit - total));
    return allowed;
}

bool SendAll(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

// Cut as a broken link cuts: the peer sees a reset, not an orderly end.
void Cut(int fd)
{
    linger abrupt{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    ::close(fd);
}

int ConnectTarget()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(g_options.target));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

void Carry(int client)
{
    if (g_down.load()) {
        Cut(client);
        Say("refused");
        return;
    }
    const int server = ConnectTarget();
    if (server < 0) {
        Cut(client);
        return;
    }
    long long limit = -1;
    if (g_options.cutEvery >= 0) {
        std::lock_guard guard(g_randomMutex);
        limit = g_options.cutEvery +
                (g_options.jitter > 0
                     ? static_cast<long long>(g_random() % static_cast<unsigned long long>(g_options.jitter + 1))
                     : 0);
    }
    long long carried = 0;
    char buffer[16384];
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    bool cut = false;
    for (;;) {
        if (g_down.load()) {
            cut = true;
            break;
        }
        if (g_stalled.load()) {
            // Held open, passing nothing, until either side gives up or the proxy ends.
            char byte;
            ends[0].events = ends[1].events = POLLIN;
            if (::poll(ends, 2, 1000) > 0 && ((ends[0].revents && ::recv(client, &byte, 1, MSG_PEEK) <= 0) ||
                                              (ends[1].revents && ::recv(server, &byte, 1, MSG_PEEK) <= 0)))
                break;
            if (ends[0].revents || ends[1].revents)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (::poll(ends, 2, 200) <= 0)
            continue;
        bool ended = false;
        for (int side = 0; side < 2 && !ended && !cut; ++side) {
            if (!(ends[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            long long room = AllowedOfTotal(sizeof buffer);
            if (limit >= 0)
                room = std::min(room, limit - carried);
            if (room <= 0) {
                cut = limit >= 0 && carried >= limit;
                break;
            }
            const ssize_t got = ::recv(ends[side].fd, buffer, static_cast<size_t>(room), 0);
            if (got <= 0) {
                ended = true;
                break;
            }
            if (g_options.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(g_options.delayMs));
            if (!SendAll(ends[1 - side].fd, buffer, static_cast<size_t>(got))) {
                ended = true;
                break;
            }
            carried += got;
            CountTotal(got);
            if (limit >= 0 && carried >= limit)
                cut = true;
        }
        if (ended || cut)
            break;
    }
    if (cut) {
        Cut(client);
        Cut(server);
        if (!g_down.load())
            Say("cut connection");
    } else {
        ::close(client);
        ::close(server);
    }
}

bool ParseOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        char* end = nullptr;
        const long long number = std::strtoll(value, &end, 10);
        if (!*value || *end || number < 0)
            return false;
        if (arg == "--port")
            g_options.port = static_cast<int>(number);
        else if (arg == "--target")
            g_options.target = static_cast<int>(number);
        else if (arg == "--cut-every")
            g_options.cutEvery = number;
        else if (arg == "--jitter")
            g_options.jitter = number;
        else if (arg == "--seed")
            g_options.seed = static_cast<unsigned>(number);
        else if (arg == "--cut-at")
            g_options.cutAt = number;
        else if (arg == "--stall-at")
            g_options.stallAt = number;
        else if (arg == "--delay")
            g_options.delayMs = static_cast<int>(number);
        else
            return false;
    }
    return g_options.target > 0 && g_options.target <= 65535 && g_options.port <= 65535;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!ParseOptions(argc, argv)) {
        std::fprintf(stderr, "usage: faultproxy --target PORT [--port N] [--cut-every BYTES [--jitter BYTES] [--seed N]] "
                             "[--cut-at BYTES] [--stall-at BYTES] [--delay MS]\n");
        return 2;
    }
    g_random.seed(g_options.seed);
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(g_options.port));
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "faultproxy: cannot listen: %s\n", std::strerror(errno));
        return 1;
    }
    Say(std::to_string(ntohs(address.sin_port)).c_str());
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return 1;
        }
        std::thread(Carry, client).detach();
    }
}
