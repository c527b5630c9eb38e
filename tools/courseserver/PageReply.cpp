#include "PageReply.h"

#include "foundation/StringUtil.h"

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

}  // namespace Tamrovel::CourseServer
