#include "PageReply.h"

#include "foundation/StringUtil.h"

#include <sys/stat.h>

namespace Tamrovel::CourseServer {

HttpResponse Reply(const std::string& operation, bool successful, int code, const std::string& body)
{
    HttpResponse response = HttpResponse::Text(200, body);
    response.SetReplyStatus(operation, successful, code);
    return response;
}

long LongParam(const HttpRequest& request, const char* name)
{
    long value = 0;
    const auto text = request.Param(name);
    if (!text || !ParseLong(*text, value))
        throw ReplyFailure{kParameterError};
    return value;
}

void SetFileTime(int fd, long seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::futimens(fd, times);
}

std::string ListingLine(std::string_view wireName, const struct stat& info)
{
    constexpr char kSep = '\x07';
    const bool folder = S_ISDIR(info.st_mode);
    std::string line(wireName);
    line += kSep;
    line += folder ? "1" : "0";
    line += kSep;
    line += std::to_string(folder ? 0 : static_cast<long long>(info.st_size));
    line += kSep;
    line += std::to_string(folder ? 0 : static_cast<long long>(info.st_mtime));
    return line + "\r\n";
}

}  // namespace Tamrovel::CourseServer
