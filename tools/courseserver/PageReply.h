#pragma once
// The status-line replies of the server's DLL commands (Login, CourseMgr, BookData) and the
// request values they read.

#include "HttpMessage.h"

#include <string>
#include <string_view>

struct stat;

namespace Tamrovel::CourseServer {

// The code of a missing or malformed request value.
constexpr int kParameterError = 2;

// A failure the reply reports with its code; code 64 carries the server's own text (UTF-8 here).
struct ReplyFailure {
    int code;
    std::string text = {};
};

// A 200 reply carrying the status lines and the body.
HttpResponse Reply(const std::string& operation, bool successful, int code, const std::string& body);

// The whole number sent under that name; ReplyFailure{kParameterError} when it is missing or malformed.
long LongParam(const HttpRequest& request, const char* name);

// Sets the access and modification time of a file written for the client (seconds since 1970).
void SetFileTime(int fd, long seconds);

// A name of the disk as a listing gives it: CP936 (a character CP936 cannot hold as "&#N;"); a name
// the disk holds in no UTF-8 (put there by other means than this server) as its bytes.
std::string ListedName(const std::string& diskName);
// A RelativePath in UTF-8; where its names are no CP936 text, each such name is kept as its bytes
// (with "/" after it), so that it names the file a listing gave by those bytes.
std::string RelativeText(std::string_view cp936);

// One line of a folder listing (BookData GetFileList, CourseMgr GetDirectoryInfo): the name as it
// travels, the folder flag, the size and the modification time (0 and 0 for a folder), joined by
// BEL and ended by CR LF.
std::string ListingLine(std::string_view wireName, const struct stat& info);

}  // namespace Tamrovel::CourseServer
