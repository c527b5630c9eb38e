// Pages the suite's tests call to see what the client sent and to provoke the answers it must
// cope with.

#include "PageRegistry.h"

#include "foundation/MD5Digest.h"

#include <fstream>

namespace Tamrovel::CourseServer {

namespace {

constexpr char kSep = '\x07';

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
        const auto target = context.data.Resolve(context.data.Folder("received"), field.name);
        if (!target)
            return HttpResponse::Text(400, "bad field name");
        std::ofstream out(*target, std::ios::binary | std::ios::trunc);
        out.write(field.value.data(), static_cast<std::streamsize>(field.value.size()));
        if (!out)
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
    response.SetReplyStatus(request.Param("op").value_or(""), IntParam(request, "ok", 1) == 1, IntParam(request, "code", 0));
    return response;
}

// A reply with one extra header of about size bytes.
HttpResponse Headers(const HttpRequest& request, ServerContext&)
{
    HttpResponse response = HttpResponse::Text(200, "padded");
    response.headerLines.push_back("X-Padding: " + std::string(static_cast<std::size_t>(IntParam(request, "size", 100)), 'p'));
    return response;
}

HttpResponse Misbehave(const HttpRequest& request, ServerContext& context)
{
    if (!context.faults.Set(request.Param("mode").value_or(""), IntParam(request, "count", 1)))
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
}

}  // namespace Tamrovel::CourseServer
