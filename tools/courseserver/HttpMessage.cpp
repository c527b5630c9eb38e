/*
 * Parses raw HTTP requests into HttpRequest and builds the reply status lines. ParseHead splits
 * the request line and headers. ParseTarget splits the stored target into path, command and query
 * parameters. ParseBody adds form fields from a urlencoded or multipart body, choosing by the
 * Content-Type header. Header, Param and Field look names up ignoring ASCII case and return the
 * first match; Param searches query parameters before non-file form fields.
 */
#include "HttpMessage.h"

#include "foundation/UrlEncoding.h"

#include <cctype>
#include <cstdlib>

namespace Tamrovel::CourseServer {

namespace {

// Lengths must match first; then each byte is folded with tolower on its unsigned value, so only
// ASCII letters compare across case.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strips blanks and tabs at both ends, and a carriage return only at the end.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of name="..." in a Content-Disposition line.
std::optional<std::string> DispositionValue(std::string_view line, std::string_view name)
{
    // The leading "; " keeps "name" from matching inside "filename". For 'form-data; name="Data";
    // filename="a.bin"' the name is Data. The value ends at the next quote.
    const std::string key = std::string("; ") + std::string(name) + "=\"";
    const auto at = line.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    const auto start = at + key.size();
    const auto end = line.find('"', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(line.substr(start, end - start));
}

}  // namespace

// An absent header gives an empty string, the same as a header that is present but empty.
std::string HttpRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (EqualsNoCase(key, name))
            return value;
    return {};
}

// A query parameter wins over a body field of the same name, and file fields never count as
// parameters.
std::optional<std::string> HttpRequest::Param(std::string_view name) const
{
    for (const auto& [key, value] : params)
        if (EqualsNoCase(key, name))
            return value;
    for (const auto& field : fields)
        if (!field.isFile && EqualsNoCase(field.name, name))
            return field.value;
    return std::nullopt;
}

// Unlike Param, this finds file fields too, which is how upload data is read.
const FormField* HttpRequest::Field(std::string_view name) const
{
    for (const auto& field : fields)
        if (EqualsNoCase(field.name, name))
            return &field;
    return nullptr;
}

void HttpResponse::SetReplyStatus(const std::string& operation, bool successful, int errorCode)
{
    // A line break in the operation would let a request add header lines of its own.
    std::string name = operation;
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
    // For operation "UploadFile", success and code 0 this adds "Operation Type: UploadFile",
    // "Successful: 1" and "Error Code: 0".
    headerLines.push_back("Operation Type: " + name);
    headerLines.push_back(std::string("Successful: ") + (successful ? "1" : "0"));
    headerLines.push_back("Error Code: " + std::to_string(errorCode));
}

HttpResponse HttpResponse::Text(int status, std::string body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 407:
        return "Proxy Authentication Required";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    // Codes not listed above get the generic phrase "Status".
    default:
        return "Status";
    }
}

std::vector<std::pair<std::string, std::string>> ParseUrlEncoded(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view piece = text.substr(0, amp);
        // Empty pieces, as in "a=1&&b=2" or after a trailing "&", are skipped. A piece without "="
        // becomes a name with an empty value.
        if (!piece.empty()) {
            const auto eq = piece.find('=');
            if (eq == std::string_view::npos)
                pairs.emplace_back(DecodeUrl(piece, true), std::string());
            else
                pairs.emplace_back(DecodeUrl(piece.substr(0, eq), true), DecodeUrl(piece.substr(eq + 1), true));
        }
        if (amp == std::string_view::npos)
            break;
        text.remove_prefix(amp + 1);
    }
    return pairs;
}

bool ParseHead(const std::string& head, HttpRequest& request)
{
    const auto lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const auto first = line.find(' ');
    const auto second = line.rfind(' ');
    // The method ends at the first blank and the version starts after the last, so a target with
    // blanks stays whole. "GET /a b.htm HTTP/1.1" gives the target "/a b.htm".
    if (first == std::string::npos || second == first)
        return false;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    if (!line.substr(second + 1).starts_with("HTTP/"))
        return false;
    // The version is kept as the pseudo-header ":version", so Header can look it up like any
    // other.
    request.headers.emplace_back(":version", line.substr(second + 1));
    std::size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        const auto end = head.find("\r\n", pos);
        // An empty line ends the headers.
        if (end == std::string::npos || end == pos)
            break;
        const std::string header = head.substr(pos, end - pos);
        const auto colon = header.find(':');
        // One header line without a colon fails the whole head.
        if (colon == std::string::npos)
            return false;
        std::string value = header.substr(colon + 1);
        // Leading blanks and tabs are cut from the value; trailing ones are kept.
        value.erase(0, value.find_first_not_of(" \t"));
        request.headers.emplace_back(header.substr(0, colon), value);
        pos = end + 2;
    }
    return true;
}

void ParseTarget(HttpRequest& request)
{
    std::string_view target(request.target);
    const auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    request.path = DecodeUrl(path, false);
    request.query = question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));

    // ISAPI pages take "Command?Name=Value&..." after the page.
    std::string_view rest(request.query);
    const auto end = rest.find_first_of("?&");
    const std::string_view first = rest.substr(0, end);
    // The first piece is a command only if it has no "=". "GetCourseList?Province=x" gives command
    // GetCourseList and the parameter Province. "Province=x&a=1" has no command, so every piece
    // becomes a parameter.
    if (!first.empty() && first.find('=') == std::string_view::npos) {
        request.command = DecodeUrl(first, true);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    request.params = ParseUrlEncoded(rest);
}

std::string MultipartBoundary(std::string_view contentType)
{
    const auto semicolon = contentType.find(';');
    // Only multipart/form-data with a parameter list gives a boundary. Anything else gives an
    // empty string, which ParseMultipart rejects.
    if (semicolon == std::string_view::npos ||
        !EqualsNoCase(Trim(contentType.substr(0, semicolon)), "multipart/form-data"))
        return {};
    const auto at = contentType.find("boundary=", semicolon);
    if (at == std::string_view::npos)
        return {};
    // The value starts after the 9 characters of "boundary=".
    std::string_view value = contentType.substr(at + 9);
    if (!value.empty() && value.front() == '"') {
        const auto close = value.find('"', 1);
        return close == std::string_view::npos ? std::string() : std::string(value.substr(1, close - 1));
    }
    // The suite's boundaries may hold ";" and blanks: the value runs to the end of the line.
    return std::string(Trim(value));
}

bool ParseMultipart(std::string_view body, std::string_view boundary, std::vector<FormField>& fields)
{
    if (boundary.empty())
        return false;
    std::string delimiter = "--" + std::string(boundary);
    // The body must open with "--" plus the boundary and a line break, or with the bare boundary.
    // Whichever form matched is then used as the separator for every later part.
    if (!body.starts_with(delimiter + "\r\n")) {
        delimiter = std::string(boundary);
        if (!body.starts_with(delimiter + "\r\n"))
            return false;
    }
    const std::string separator = "\r\n" + delimiter;
    std::size_t pos = delimiter.size() + 2;
    for (;;) {
        // Each part's headers end at its first blank line; if there is none, the whole body fails.
        const auto headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string_view::npos)
            return false;
        FormField field;
        bool named = false;
        long long declaredLength = -1;
        std::string_view head = body.substr(pos, headEnd - pos);
        while (!head.empty()) {
            const auto lineEnd = head.find("\r\n");
            const std::string_view line = head.substr(0, lineEnd);
            const auto colon = line.find(':');
            if (colon != std::string_view::npos) {
                const std::string_view name = Trim(line.substr(0, colon));
                const std::string_view value = Trim(line.substr(colon + 1));
                if (EqualsNoCase(name, "Content-Disposition")) {
                    if (auto n = DispositionValue(line, "name")) {
                        field.name = *n;
                        named = true;
                    }
                    if (auto f = DispositionValue(line, "filename")) {
                        field.fileName = *f;
                        field.isFile = true;
                    }
                } else if (EqualsNoCase(name, "Content-Length")) {
                    char* stop = nullptr;
                    const std::string number(value);
                    declaredLength = std::strtoll(number.c_str(), &stop, 10);
                    // A Content-Length line inside a part must be a plain non-negative number, or
                    // the body fails.
                    if (number.empty() || *stop != '\0' || declaredLength < 0)
                        return false;
                }
            }
            if (lineEnd == std::string_view::npos)
                break;
            head.remove_prefix(lineEnd + 2);
        }
        // A part without a name fails the whole body.
        if (!named)
            return false;
        const std::size_t dataStart = headEnd + 4;
        std::size_t dataEnd;
        // With a declared length, the data is taken by count and must be followed at once by the
        // separator, so data that contains the boundary text is kept whole. Without a length, the
        // data ends at the first separator.
        if (declaredLength >= 0) {
            dataEnd = dataStart + static_cast<std::size_t>(declaredLength);
            if (dataEnd > body.size() || body.compare(dataEnd, separator.size(), separator) != 0)
                return false;
        } else {
            dataEnd = body.find(separator, dataStart);
            if (dataEnd == std::string_view::npos)
                return false;
        }
        field.value = std::string(body.substr(dataStart, dataEnd - dataStart));
        fields.push_back(std::move(field));
        pos = dataEnd + separator.size();
        // After a separator, a line break starts another part. A "--" must end the body exactly,
        // optionally followed by one line break; anything else fails.
        if (body.compare(pos, 2, "\r\n") == 0) {
            pos += 2;
            continue;
        }
        if (body.compare(pos, 4, "--\r\n") == 0 && pos + 4 == body.size())
            return true;
        if (body.compare(pos, 2, "--") == 0 && pos + 2 == body.size())
            return true;
        return false;
    }
}

bool ParseBody(HttpRequest& request)
{
    const std::string type = request.Header("Content-Type");
    const auto semicolon = type.find(';');
    const std::string_view mediaType = Trim(std::string_view(type).substr(0, semicolon));
    if (EqualsNoCase(mediaType, "application/x-www-form-urlencoded")) {
        // Urlencoded pairs become non-file fields, so Param finds them after the query parameters.
        for (auto& [name, value] : ParseUrlEncoded(request.body))
            request.fields.push_back(FormField{name, value, false, {}});
        return true;
    }
    if (EqualsNoCase(mediaType, "multipart/form-data"))
        return ParseMultipart(request.body, MultipartBoundary(type), request.fields);
    // Other media types, or none, leave the fields empty and still succeed.
    return true;
}

}  // namespace Tamrovel::CourseServer
