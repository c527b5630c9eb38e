#pragma once
// Requests and replies of the course server, and the parsers of what clients send: the request
// head, ISAPI-style queries, url-encoded bodies and multipart bodies.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::CourseServer {

class OpenedFile;

struct FormField {
    std::string name;
    std::string value;  // text fields; the data of file fields
    bool isFile = false;
    std::string fileName;  // file fields
};

struct HttpRequest {
    std::string method;
    std::string target;   // as sent
    std::string path;     // decoded, without the leading "/" and without the query
    std::string query;    // raw text after the first "?"
    std::string command;  // ISAPI command: the first query piece when it holds no "="
    std::vector<std::pair<std::string, std::string>> params;  // decoded query parameters, in order
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<FormField> fields;  // parsed body (url-encoded or multipart)

    // Header value by name ignoring ASCII case; empty when missing.
    std::string Header(std::string_view name) const;
    // First query parameter or form text field of that name (case-insensitive).
    std::optional<std::string> Param(std::string_view name) const;
    const FormField* Field(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=gb2312";
    std::vector<std::string> headerLines;  // written as they stand, each followed by CR LF
    std::string body;
    // A file to send as the body instead (range already resolved).
    std::shared_ptr<OpenedFile> file;
    unsigned long long fileOffset = 0;
    unsigned long long fileLength = 0;
    bool headOnly = false;
    // Replies written over time (test pages): the writer gets a sender that returns false once
    // the client is gone, and the body is what it sends.
    using Sender = std::function<bool(std::string_view bytes)>;
    std::function<void(const Sender&)> writer;
    // The Content-Length value to announce instead of the body's length; empty: no such line.
    std::optional<std::string> announcedLength;
    // The writer sends the body in chunks: the reply says HTTP/1.1 and "Transfer-Encoding: chunked".
    bool chunked = false;

    // The course-server status lines "Operation Type: ", "Successful: ", "Error Code: ".
    void SetReplyStatus(const std::string& operation, bool successful, int errorCode);
    static HttpResponse Text(int status, std::string body);
};

const char* ReasonPhrase(int status);

// The request line and the header lines of a head (through its empty line) into method, target and
// headers; false when the request line is not "<method> <target> HTTP/<version>" or a header line
// has no ":".
bool ParseHead(const std::string& head, HttpRequest& request);
// Splits the target into path, query, command and parameters.
void ParseTarget(HttpRequest& request);
// name=value pairs joined by "&", decoded.
std::vector<std::pair<std::string, std::string>> ParseUrlEncoded(std::string_view text);
// The boundary parameter of a multipart Content-Type ("" when missing).
std::string MultipartBoundary(std::string_view contentType);
// Parses a multipart body. The delimiter lines may be "--" + boundary (RFC 2046) or the boundary
// value itself (the suite's client announces "--B" and writes "--B" lines). Returns false on any
// deviation from the layout.
bool ParseMultipart(std::string_view body, std::string_view boundary, std::vector<FormField>& fields);
// Parses the body by its Content-Type; false when it is malformed.
bool ParseBody(HttpRequest& request);

}  // namespace Tamrovel::CourseServer
