// Requests as any client may send them to the course server: the head, the target's query and a
// url-encoded or multipart body. The parsers never read outside the request, and the data of a
// multipart field is a piece of the body.
#include "FuzzKit.h"

#include "HttpMessage.h"

using namespace Tamrovel::CourseServer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input = Tamrovel::Fuzz::Bytes(data, size);
    const size_t blank = input.find("\r\n\r\n");
    if (blank == std::string_view::npos)
        return 0;
    HttpRequest request;
    if (!ParseHead(std::string(input.substr(0, blank + 4)), request))
        return 0;
    request.body = std::string(input.substr(blank + 4));
    ParseTarget(request);
    const bool multipart = !MultipartBoundary(request.Header("Content-Type")).empty();
    if (!ParseBody(request))
        return 0;
    for (const FormField& field : request.fields) {
        if (multipart)
            Tamrovel::Fuzz::Check(request.body.find(field.value) != std::string::npos, "a field's data lies in the body");
        request.Param(field.name);
        request.Field(field.name);
    }
    request.Param("CourseId");
    return 0;
}
