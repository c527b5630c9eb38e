/*
 * Serves files from the data folder's www folder for GET and HEAD, including single byte ranges.
 * ServeFile opens the file through DataFolder::Open, so the name cannot lead out of www, and
 * retries with a CP936-decoded name. It then fills a response with the open descriptor, an offset
 * and a length rather than a body. ParseRange turns a Range header into an inclusive first and
 * last byte.
 */
#include "PageRegistry.h"

#include "foundation/Text.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace Tamrovel::CourseServer {

namespace {

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a file of size bytes; false when unsatisfiable.
bool ParseRange(const std::string& header, unsigned long long size, unsigned long long& first, unsigned long long& last)
{
    // Only one range is served. A list with a comma counts as unsatisfiable and gets a 416.
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos)
        return false;
    const std::string spec = header.substr(6);
    const auto dash = spec.find('-');
    // An empty file has no satisfiable range, so any Range header on it gets a 416.
    if (dash == std::string::npos || size == 0)
        return false;
    const std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
    char* stop = nullptr;
    if (a.empty()) {
        const unsigned long long n = std::strtoull(b.c_str(), &stop, 10);
        if (b.empty() || *stop || n == 0)
            return false;
        // Suffix form: for a 1000-byte file, "bytes=-300" gives 700-999, and "bytes=-5000" gives
        // the whole file, 0-999.
        first = n >= size ? 0 : size - n;
        last = size - 1;
        return true;
    }
    first = std::strtoull(a.c_str(), &stop, 10);
    // A start at or past the end is unsatisfiable. strtoull stops at any trailing character, and a
    // non-empty stop fails the check.
    if (*stop || first >= size)
        return false;
    if (b.empty()) {
        last = size - 1;
        return true;
    }
    last = std::strtoull(b.c_str(), &stop, 10);
    if (*stop || last < first)
        return false;
    // An end past the file is clipped, so "bytes=900-5000" on 1000 bytes gives 900-999.
    if (last >= size)
        last = size - 1;
    return true;
}

}  // namespace

HttpResponse ServeFile(const HttpRequest& request, ServerContext& context)
{
    // Every other method gets a 405 before any file is opened.
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::Text(405, "method not allowed");
    auto file = context.data.Open(context.data.Folder("www"), request.path, O_RDONLY);
    // The clients' pages carry CP936 bytes in their paths (template names); the files are UTF-8.
    if (!file && !IsValidUtf8(request.path)) {
        // FromCp936 may throw on bytes it cannot convert. That only leaves the file unopened, so
        // the reply is a 404.
        try {
            file = context.data.Open(context.data.Folder("www"), FromCp936(request.path), O_RDONLY);
        } catch (const std::exception&) {
        }
    }
    struct stat info {};
    // The size comes from the open descriptor, so it matches the file actually sent.
    if (!file || ::fstat(file->Fd(), &info) != 0)
        return HttpResponse::Text(404, "not found");
    const auto size = static_cast<unsigned long long>(info.st_size);

    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.file = std::move(file);
    response.fileOffset = 0;
    response.fileLength = size;
    // A HEAD request keeps the same status, headers and length, only marked head-only.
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
        // Bounds are inclusive, so 900-999 gives a length of 100.
        response.fileLength = last - first + 1;
        response.headerLines.push_back("Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                       "/" + std::to_string(size));
    }
    return response;
}

}  // namespace Tamrovel::CourseServer
