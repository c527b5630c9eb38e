/*
 * Helpers the DLL pages share: status-line replies, the parse of a whole-number parameter, file
 * times, and the conversion of names between the disk's UTF-8 and the CP936 the clients send and
 * list.
 */
#include "PageReply.h"

#include "foundation/StringUtil.h"
#include "foundation/Text.h"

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

std::string ListedName(const std::string& diskName)
{
    return IsValidUtf8(diskName) ? ToCp936CharRefs(diskName) : diskName;
}

std::string RelativeText(std::string_view cp936)
{
    // A path that is CP936 text as a whole is converted at once; otherwise each name is converted
    // or kept on its own.
    if (IsCp936Text(cp936))
        return FromCp936(cp936);
    std::string relative;
    size_t start = 0;
    for (size_t i = 0; i <= cp936.size();) {
        // Past the last byte a separator is assumed, so the final name is flushed without a "/"
        // after it.
        const auto byte = i < cp936.size() ? static_cast<unsigned char>(cp936[i]) : '\\';
        // A separator's byte may be the second of a two-byte character.
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < cp936.size() && IsCp936Text(cp936.substr(i, 2))) {
            i += 2;
            continue;
        }
        // E.g. "a\" followed by bytes that are no CP936 text gives "a/" followed by those bytes as
        // they stand.
        if (byte == '\\' || byte == '/') {
            const std::string_view name = cp936.substr(start, i - start);
            relative += (IsCp936Text(name) ? FromCp936(name) : std::string(name)) + (i < cp936.size() ? "/" : "");
            start = i + 1;
        }
        ++i;
    }
    return relative;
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
    // st_mtime is whole seconds since 1970, the unit SetFileTime writes.
    line += std::to_string(folder ? 0 : static_cast<long long>(info.st_mtime));
    return line + "\r\n";
}

}  // namespace Tamrovel::CourseServer
