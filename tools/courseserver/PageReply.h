#pragma once
// The status-line replies of the server's DLL commands (Login, CourseMgr, BookData) and the
// request values they read.

#include "HttpMessage.h"

#include <string>

namespace Tamrovel::CourseServer {

// The code of a missing or malformed request value.
constexpr int kParameterError = 2;

// A failure the reply reports with its code.
struct ReplyFailure {
    int code;
};

// A 200 reply carrying the status lines and the body.
HttpResponse Reply(const std::string& operation, bool successful, int code, const std::string& body);

// The whole number sent under that name; ReplyFailure{kParameterError} when it is missing or malformed.
long LongParam(const HttpRequest& request, const char* name);

}  // namespace Tamrovel::CourseServer
