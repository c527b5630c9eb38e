#pragma once
// The base client of the course server's ISAPI pages: the server's base address, an HTTP client
// of its own, and one request with the reply check of the reply convention, whose failures
// become the texts of the server's error table. Derived clients build their request addresses
// from m_strServerUrl and may fill form fields of m_httpClient before a POST.

#include "foundation/Exception.h"
#include "foundation/HttpClient.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A failed reply: the text of the error table, and the code it was chosen by (256: the session is
// no longer valid, so a caller may log in again).
class CServerReplyException : public Tamrovel::CRunException {
public:
    CServerReplyException(long code, const std::string& message) : CRunException(message), m_nCode(code) {}
    long Code() const noexcept { return m_nCode; }

private:
    long m_nCode;
};

// A reply whose HTTP status is no success (CHttpClient's "Http N 错误"), with that status.
class CServerStatusException : public Tamrovel::Net::CHttpClientException {
public:
    CServerStatusException(const std::string& message, int status) : CHttpClientException(message), m_nStatus(status) {}
    int Status() const noexcept { return m_nStatus; }

private:
    int m_nStatus;
};

// Whether asking again cannot mend the failure, so that a job gives its task up rather than trying it
// again: an HTTP answer of 4xx, the server's refusal of the operation or of its parameters, a local
// file that cannot be written (a folder in its place, no right to write). A cut, a time limit or an
// answer of 5xx may pass.
bool IsLastingFailure(const std::exception& failure);

// Whether the server can be asked for a name it listed: a listing shows a character the server's
// code page cannot hold as a character reference ("&#128512;"), which names no file there.
bool IsServableName(std::string_view listedName);

class CServerSession {
public:
    static constexpr const char* UserAgent = "TamrovelAgent";
    // Requests longer than this are refused before they are sent.
    static constexpr size_t MaxUrlLength = 1023;

    // The address gets "http://" in front unless it begins with "http://" or "https://" (either
    // kept as written), and "/" at its end when missing.
    explicit CServerSession(std::string_view serverUrl);
    virtual ~CServerSession();
    CServerSession(const CServerSession&) = delete;
    CServerSession& operator=(const CServerSession&) = delete;

    std::string GetServerUrl() const { return m_strServerUrl; }
    // A request under way ends at once when the check says so (CHttpClient::SetCancelCheck).
    void SetCancelCheck(std::function<bool()> check);

    // The longest reply a request takes, by what the reply carries: the page's status with at most
    // a short text of its own; a listing (of courses, of a folder's files); a course's whole node
    // list, which holds to the HTTP client's own limit. A longer reply fails the request at that
    // length, so that a server that never ends a reply costs no more memory than this.
    static constexpr std::uint64_t StatusReplyBytes = 64 * 1024;
    static constexpr std::uint64_t ListingReplyBytes = 16 << 20;
    static constexpr std::uint64_t NodeListReplyBytes = Tamrovel::Net::CHttpClient::kDefaultMaxBodyBytes;

    // One request and its check; returns the body (CP936). A reply counts as successful only
    // when it names its operation and says "Successful: 1"; any other reply throws CRunException
    // with the text of its error code. Transport failures (a reply longer than maxReplyBytes
    // among them) come from CHttpClient unchanged.
    std::string SendRequest(const std::string& url,
                            Tamrovel::Net::CHttpClient::RequestType type = Tamrovel::Net::CHttpClient::requestGet,
                            std::uint64_t maxReplyBytes = StatusReplyBytes);

    // Reads the status lines; successful and errorCode keep the caller's values until a line sets
    // them. True when an operation name was found.
    static bool ParseReplyHeaders(std::string_view headers, std::string& operation, bool& successful, long& errorCode,
                                  long* contentLength);
    // Throws the CServerReplyException of the error code; returns only for code 0.
    static void ThrowReplyError(std::string_view operation, long errorCode, std::string_view body);
    // The text of a failure code (64: the server's own text in the body, or the text of an
    // unknown code when the body holds none).
    static std::string ErrorText(long errorCode, std::string_view body);

    // A value as it stands in a request address: CP936 bytes, URL-encoded. A text CP936 cannot
    // hold throws CRunException naming what is refused.
    static std::string QueryValue(std::string_view utf8, const char* what);

protected:
    // Throws when the address would be longer than a request may be.
    static void CheckUrlLength(const std::string& url);
    // m_httpClient's request; a failure by the reply's HTTP status throws CServerStatusException.
    void Request(const std::string& url, Tamrovel::Net::CHttpClient::RequestType type);

    std::string m_strServerUrl;
    Tamrovel::Net::CHttpClient m_httpClient;
    std::function<bool()> m_cancelCheck;
};
