/*
 * Holds the one fault a test asked for and hands it to matching requests. Set stores the fault,
 * its count and its target under the mutex, Take checks each request against the target and counts
 * down, and Apply rewrites the page's reply for the faults that change what is answered. Apply
 * leaves the reply unchanged for stall, stallBody, shortReply and badLength.
 */
#include "Misbehaviour.h"

#include "foundation/StringUtil.h"

#include <utility>

namespace Tamrovel::CourseServer {

namespace {

constexpr std::pair<const char*, Fault> kModes[] = {
    {"none", Fault::none},
    {"stall", Fault::stall},
    {"stall-body", Fault::stallBody},
    {"short", Fault::shortReply},
    {"bad-length", Fault::badLength},
    {"too-large", Fault::tooLarge},
    {"endless", Fault::endless},
    {"chunked", Fault::chunked},
    {"redirect", Fault::redirect},
    {"refused", Fault::refused},
    {"server-error", Fault::serverError},
    {"forbidden", Fault::forbidden},
};

}  // namespace

bool Misbehaviour::Set(const std::string& mode, int count, FaultTarget target)
{
    for (const auto& [name, fault] : kModes) {
        if (mode != name)
            continue;
        std::lock_guard lock(m_mutex);
        m_fault = fault;
        // A count of zero or less still arms the fault for one request.
        m_remaining = count > 0 ? count : 1;
        m_target = std::move(target);
        return true;
    }
    return false;
}

Fault Misbehaviour::Take(const HttpRequest& request)
{
    std::lock_guard lock(m_mutex);
    if (m_fault == Fault::none || m_remaining <= 0)
        return Fault::none;
    if (!m_target.command.empty() && !EqualsNoCase(request.command, m_target.command))
        return Fault::none;
    // A request without FilePos never matches a FilePos target.
    if (m_target.filePos && request.Param("FilePos") != m_target.filePos)
        return Fault::none;
    if (m_target.name && !request.Param("RelativePath").value_or("").ends_with(*m_target.name))
        return Fault::none;
    const Fault fault = m_fault;
    // The last matching request clears the fault, so later ones get none.
    if (--m_remaining == 0)
        m_fault = Fault::none;
    return fault;
}

void Misbehaviour::Apply(Fault fault, const HttpRequest& request, HttpResponse& response)
{
    switch (fault) {
    case Fault::tooLarge:
        SendEndlessBody(response);
        // Set after SendEndlessBody, which overwrites announcedLength; 10737418240 bytes is 10
        // GiB.
        response.announcedLength = "10737418240";
        break;
    case Fault::endless:
        SendEndlessBody(response);
        break;
    case Fault::chunked:
        SendEndlessBody(response, true);
        break;
    case Fault::redirect:
        response = HttpResponse::Text(302, "moved");
        response.headerLines.push_back("Location: http://" + request.Header("Host") + "/moved/" + request.path);
        break;
    case Fault::refused:
        response = HttpResponse::Text(200, "");
        // The status lines name the command, or the path when the request has none.
        response.SetReplyStatus(request.command.empty() ? request.path : request.command, false, 512);
        break;
    case Fault::serverError:
        response = HttpResponse::Text(500, "server error");
        break;
    case Fault::forbidden:
        response = HttpResponse::Text(403, "forbidden");
        break;
    default:
        break;
    }
}

void SendEndlessBody(HttpResponse& response, bool chunked)
{
    response.body.clear();
    response.file.reset();
    response.contentType = "application/octet-stream";
    response.announcedLength = "";
    response.chunked = chunked;
    response.writer = [chunked](const HttpResponse::Sender& send) {
        const std::string bytes(64 * 1024, 'e');
        // "10000" is the chunk size in hex, 65536, the length of one block.
        const std::string block = chunked ? "10000\r\n" + bytes + "\r\n" : bytes;
        // At most 65536 blocks of 64 KiB, 4 GiB in all; the loop ends at the first send that
        // returns false.
        for (int i = 0; i < 65536 && send(block); ++i) {
        }
    };
}

}  // namespace Tamrovel::CourseServer
