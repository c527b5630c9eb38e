// Pages the suite's tests call to see what the client sent and to provoke the answers it must
// cope with.

#include "PageRegistry.h"

#include "foundation/MD5Digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace Tamrovel::CourseServer {

namespace {

constexpr char kSep = '\x07';

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int IntParam(const HttpRequest& request, const char* name, int fallback)
{
    const auto value = request.Param(name);
    return value && !value->empty() ? std::atoi(value->c_str()) : fallback;
}

// One line per item: what the request carried. File fields are also stored as received/<name>.
HttpResponse Echo(const HttpRequest& request, ServerContext& context)
{
    std::string body;
    auto line = [&body](std::initializer_list<std::string> parts) {
        bool first = true;
        for (const auto& part : parts) {
            if (!first)
                body += kSep;
            body += part;
            first = false;
        }
        body += '\n';
    };
    line({"method", request.method});
    line({"path", request.path});
    line({"command", request.command});
    for (const auto& [name, value] : request.params)
        line({"param", name, value});
    for (const auto& [name, value] : request.headers)
        line({"header", name, value});
    line({"body-length", std::to_string(request.body.size())});
    for (const auto& field : request.fields) {
        if (!field.isFile) {
            line({"field", field.name, field.value});
            continue;
        }
        line({"file", field.name, field.fileName, std::to_string(field.value.size()), MD5HexOfBytes(field.value)});
        if (!context.data.Resolve(context.data.Folder("received"), field.name))
            return HttpResponse::Text(400, "bad field name");
        const auto target = context.data.Open(context.data.Folder("received"), field.name, O_WRONLY | O_CREAT | O_TRUNC);
        if (!target || !WriteAll(target->Fd(), field.value))
            return HttpResponse::Text(500, "cannot store upload");
    }
    return HttpResponse::Text(200, body);
}

// Only the sizes of the fields: for timing uploads without work on the data.
HttpResponse Size(const HttpRequest& request, ServerContext&)
{
    std::string body;
    for (const auto& field : request.fields)
        body += field.name + kSep + std::to_string(field.value.size()) + '\n';
    return HttpResponse::Text(200, body);
}

HttpResponse Status(const HttpRequest& request, ServerContext&)
{
    const int code = IntParam(request, "code", 200);
    return HttpResponse::Text(code, "status " + std::to_string(code));
}

// A reply of the course-server convention: op, ok (1 or 0), code, body.
HttpResponse Reply(const HttpRequest& request, ServerContext&)
{
    HttpResponse response = HttpResponse::Text(200, request.Param("body").value_or(""));
    response.SetReplyStatus(request.Param("op").value_or(""), IntParam(request, "ok", 1) == 1,
                            IntParam(request, "code", 0));
    return response;
}

// A reply with one extra header of about size bytes.
HttpResponse Headers(const HttpRequest& request, ServerContext&)
{
    HttpResponse response = HttpResponse::Text(200, "padded");
    response.headerLines.push_back("X-Padding: " +
                                   std::string(static_cast<std::size_t>(IntParam(request, "size", 100)), 'p'));
    return response;
}

// A body without Content-Length that does not end until the client leaves (at most 4 GiB).
HttpResponse Endless(const HttpRequest&, ServerContext&)
{
    HttpResponse response = HttpResponse::Text(200, "");
    SendEndlessBody(response);
    return response;
}

// A Content-Length far beyond 64 bits, then three bytes and the end.
HttpResponse HugeLength(const HttpRequest&, ServerContext&)
{
    HttpResponse response = HttpResponse::Text(200, "abc");
    response.announcedLength = "99999999999999999999999999";
    return response;
}

// "bytes" bytes (at most 1000), one every "every" milliseconds (at most 10 s), with their length
// announced: a reply that never stalls and takes as long as the caller asks.
HttpResponse Trickle(const HttpRequest& request, ServerContext&)
{
    const int bytes = std::clamp(IntParam(request, "bytes", 10), 0, 1000);
    const int every = std::clamp(IntParam(request, "every", 100), 0, 10000);
    HttpResponse response = HttpResponse::Text(200, "");
    response.announcedLength = std::to_string(bytes);
    response.writer = [bytes, every](const HttpResponse::Sender& send) {
        for (int i = 0; i < bytes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(every));
            if (!send("t"))
                return;
        }
    };
    return response;
}

// The fault for the next "count" requests, or only for those of a "command" and a "filePos".
HttpResponse Misbehave(const HttpRequest& request, ServerContext& context)
{
    FaultTarget target{request.Param("command").value_or(""), request.Param("filePos"), request.Param("name")};
    if (!context.faults.Set(request.Param("mode").value_or(""), IntParam(request, "count", 1), std::move(target)))
        return HttpResponse::Text(400, "unknown mode");
    return HttpResponse::Text(200, "ok");
}

}  // namespace

void AddTestPages(PageRegistry& pages)
{
    pages.Add("test/echo", Echo);
    pages.Add("test/size", Size);
    pages.Add("test/status", Status);
    pages.Add("test/reply", Reply);
    pages.Add("test/headers", Headers);
    pages.Add("test/misbehave", Misbehave);
    pages.Add("test/endless", Endless);
    pages.Add("test/huge-length", HugeLength);
    pages.Add("test/trickle", Trickle);
}

}  // namespace Tamrovel::CourseServer
