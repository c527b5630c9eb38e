#pragma once
// The HTTP/1.0 server: one connection per request, bound to 127.0.0.1. Each connection gets a
// thread of its own, taken from the threads that finished one before when any waits.

#include "DataFolder.h"
#include "Misbehaviour.h"
#include "PageRegistry.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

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

private:
    void HandleConnection(int fd);
    HttpResponse Answer(HttpRequest& request);
    void WaitForClientToLeave(int fd);
    void HandOver(int fd);
    void ServeConnections();

    DataFolder& m_data;
    PageRegistry& m_pages;
    Misbehaviour m_faults;
    std::size_t m_maxBodyBytes;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};

    std::mutex m_queueMutex;
    std::condition_variable m_queued;
    std::deque<int> m_connections;
    int m_idleThreads = 0;
};

}  // namespace Tamrovel::CourseServer
