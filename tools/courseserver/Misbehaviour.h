#pragma once
// Faults a test can ask the server for, for the next requests.

#include <mutex>
#include <string>

namespace Tamrovel::CourseServer {

enum class Fault {
    none,
    stall,       // read the request, then send nothing
    stallBody,   // send the head and half the body, then nothing
    shortReply,  // send the head and half the body, then close
    badLength,   // announce more bytes than the body holds, send the body, close
};

class Misbehaviour {
public:
    // Parses "stall", "stall-body", "short", "bad-length" or "none"; false for other names.
    bool Set(const std::string& mode, int count);
    // The fault for the next reply (counting it down).
    Fault Take();

private:
    std::mutex m_mutex;
    Fault m_fault = Fault::none;
    int m_remaining = 0;
};

}  // namespace Tamrovel::CourseServer
