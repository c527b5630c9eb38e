#pragma once
// Faults a test can ask the server for, for the next requests.

#include "HttpMessage.h"

#include <mutex>
#include <optional>
#include <string>

namespace Tamrovel::CourseServer {

enum class Fault {
    none,
    stall,        // read the request, then send nothing
    stallBody,    // send the head and half the body, then nothing
    shortReply,   // send the head and half the body, then close
    badLength,    // announce more bytes than the body holds, send the body, close
    tooLarge,     // announce 10 GiB and send bytes until the client leaves
    endless,      // announce no length and send bytes until the client leaves
    chunked,      // answer in chunks (HTTP/1.1) and send chunks until the client leaves
    redirect,     // answer 302 to another address of this server, without the reply's status lines
    refused,      // the page's own failure: "Successful: 0" with error code 512
    serverError,  // HTTP 500
    forbidden,    // HTTP 403
};

// Which requests a fault is for; an empty part matches every request.
struct FaultTarget {
    std::string command;                 // the ISAPI command, ASCII case ignored
    std::optional<std::string> filePos;  // the request's FilePos value
    std::optional<std::string> name;     // how the request's RelativePath ends
};

class Misbehaviour {
public:
    // Parses "stall", "stall-body", "short", "bad-length", "too-large", "endless", "chunked",
    // "redirect", "refused", "server-error", "forbidden" or "none"; false for other names. The fault
    // is for the next count requests the target matches.
    bool Set(const std::string& mode, int count, FaultTarget target = {});
    // The fault for the reply to this request (counting it down when it is the fault's).
    Fault Take(const HttpRequest& request);
    // Turns the page's reply into the fault's, for the faults that replace what is sent.
    static void Apply(Fault fault, const HttpRequest& request, HttpResponse& response);

private:
    std::mutex m_mutex;
    Fault m_fault = Fault::none;
    int m_remaining = 0;
    FaultTarget m_target;
};

// A writer of 64 KiB blocks until the client leaves (at most 4 GiB), each block a chunk of its own
// when chunked.
void SendEndlessBody(HttpResponse& response, bool chunked = false);

}  // namespace Tamrovel::CourseServer
