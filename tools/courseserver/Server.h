#pragma once
// The HTTP/1.0 server, bound to 127.0.0.1. A request that asks for keep-alive with a reply of known
// length leaves its connection open for the next request, for a few idle seconds and up to a cap
// of held connections; every other reply closes it. Each connection gets a thread of its own,
// taken from the threads that finished one before when any waits.

#include "DataFolder.h"
#include "Misbehaviour.h"
#include "PageRegistry.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace Tamrovel::CourseServer {

class Server {
public:
    Server(DataFolder& data, PageRegistry& pages, std::size_t maxBodyBytes);
    // Binds 127.0.0.1:port (0: a free port) and listens; returns the port taken. Throws
    // std::runtime_error on failure.
    int Listen(int port);
    // Accepts connections until Stop is called (also from a signal handler).
    void Serve();
    void Stop() { m_stop = true; }
    // Each request's arrival ("> <target>") and the end of its reply ("< <target>") go to the file,
    // after the monotonic time in microseconds: what a benchmark of a client reads its waits from.
    void SetRequestLog(std::FILE* log) { m_requestLog = log; }

private:
    void HandleConnection(int fd);
    // Serves one request of the connection; true when the connection stays open for another.
    bool HandleRequest(int fd, std::string& pending, bool& held);
    bool WaitForNextRequest(int fd, const std::string& pending);
    // Counts the connection among the held ones unless the cap is reached.
    bool TryHold();
    HttpResponse Answer(HttpRequest& request);
    void WaitForClientToLeave(int fd);
    void HandOver(int fd);
    void ServeConnections();
    void LogRequest(char mark, const std::string& target);

    DataFolder& m_data;
    PageRegistry& m_pages;
    Misbehaviour m_faults;
    std::size_t m_maxBodyBytes;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_heldConnections{0};
    std::FILE* m_requestLog = nullptr;
    std::mutex m_logMutex;

    std::mutex m_queueMutex;
    std::condition_variable m_queued;
    std::deque<int> m_connections;
    int m_idleThreads = 0;
};

}  // namespace Tamrovel::CourseServer
