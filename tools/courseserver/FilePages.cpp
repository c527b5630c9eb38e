#include "PageRegistry.h"

#include <cstdlib>
#include <filesystem>

namespace Tamrovel::CourseServer {

namespace fs = std::filesystem;

namespace {

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a file of size bytes; false when unsatisfiable.
bool ParseRange(const std::string& header, unsigned long long size, unsigned long long& first, unsigned long long& last)
{
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos)
        return false;
    const std::string spec = header.substr(6);
    const auto dash = spec.find('-');
    if (dash == std::string::npos || size == 0)
        return false;
    const std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
    char* stop = nullptr;
    if (a.empty()) {
        const unsigned long long n = std::strtoull(b.c_str(), &stop, 10);
        if (b.empty() || *stop || n == 0)
            return false;
        first = n >= size ? 0 : size - n;
        last = size - 1;
        return true;
    }
    first = std::strtoull(a.c_str(), &stop, 10);
    if (*stop || first >= size)
        return false;
    if (b.empty()) {
        last = size - 1;
        return true;
    }
    last = std::strtoull(b.c_str(), &stop, 10);
    if (*stop || last < first)
        return false;
    if (last >= size)
        last = size - 1;
    return true;
}

}  // namespace

HttpResponse ServeFile(const HttpRequest& request, ServerContext& context)
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::Text(405, "method not allowed");
    const auto path = context.data.Resolve(context.data.Folder("www"), request.path);
    std::error_code error;
    if (!path || !fs::is_regular_file(*path, error))
        return HttpResponse::Text(404, "not found");
    const unsigned long long size = fs::file_size(*path, error);
    if (error)
        return HttpResponse::Text(404, "not found");

    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.filePath = path->string();
    response.fileOffset = 0;
    response.fileLength = size;
    response.headOnly = request.method == "HEAD";
    const std::string range = request.Header("Range");
    if (!range.empty()) {
        unsigned long long first = 0, last = 0;
        if (!ParseRange(range, size, first, last)) {
            HttpResponse refused = HttpResponse::Text(416, "range not satisfiable");
            refused.headerLines.push_back("Content-Range: bytes */" + std::to_string(size));
            return refused;
        }
        response.status = 206;
        response.fileOffset = first;
        response.fileLength = last - first + 1;
        response.headerLines.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                       std::to_string(size));
    }
    return response;
}

}  // namespace Tamrovel::CourseServer
