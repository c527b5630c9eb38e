#pragma once
// The suite's HTTP transport to the course server: one request at a time per object, HTTP/1.0,
// request bodies laid out byte for byte by this class. Runs on libcurl with one handle per thread;
// requests ask for keep-alive, and a connection the server keeps serves the thread's next request.

#include "foundation/AtomicFile.h"
#include "foundation/ByteBuffer.h"
#include "foundation/Exception.h"
#include "foundation/HttpFormField.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tamrovel::File {
class CAtomicFile;
}

namespace Tamrovel::Net {

class CHttpClient {
public:
    enum RequestType { requestGet = 1, requestPostForm = 2, requestPostMultipart = 3, requestHead = 4 };

    // Proxy credentials asked for when a proxy answers 407; the prompt returns false to decline.
    struct ProxyCredentials {
        std::string user;
        std::string password;
    };
    using ProxyPrompt = std::function<bool(const std::string& url, ProxyCredentials& credentials)>;

    static constexpr int kDefaultConnectSeconds = 20;
    static constexpr int kDefaultStallSeconds = 60;
    static constexpr int kDefaultTotalSeconds = 30 * 60;
    // A request that sends a body gets this much more time for each byte of it at this rate:
    // the deadline still ends a trickle, not an honest large upload on a slow link.
    static constexpr std::uint64_t kDefaultUploadFloorBytesPerSecond = 64 * 1024;
    // A body held in memory may be this long at most (a body streamed into a file has no limit).
    static constexpr std::uint64_t kDefaultMaxBodyBytes = std::uint64_t{64} << 20;
    // The raw response headers are held in 1024 bytes: longer headers fail the request.
    static constexpr std::size_t kMaxHeaderBytes = 1023;

    // Loads libcurl and runs its global set-up (mostly the TLS library's) on a thread of its own, so
    // that a program's first request finds it done; that request waits for it if it is still running.
    static void BeginSetUp();

    CHttpClient() = default;
    virtual ~CHttpClient() = default;
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Sends one request and returns the body length (requestHead: the Content-Length), or 0 when
    // a proxy asked for a password and the prompt was declined. A GET sends a byte range when
    // rangeStart >= 0 and rangeLength > 0. Status 200 to 399 is success; other codes throw
    // CHttpClientException "Http %d 错误"; transport failures and expired time limits throw
    // CHttpClientException; an unusable URL throws CRunException. A body longer than the body
    // limit or shorter than its Content-Length, a Content-Length too large to hold, and a request
    // past its overall time limit fail with CHttpClientException. A connection that could not be
    // made, or was cut, reset or stalled before the reply was whole, is a connection failure
    // (IsConnectionFailure); the rest are the reply's.
    std::uint32_t Request(const char* url, RequestType type, const char* userAgent, int rangeStart = -1,
                          int rangeLength = 0);
    // The same, writing a successful reply's body into the file as it arrives, with no body limit:
    // through a temporary file beside the target that replaces it only when the whole body came,
    // so a failure leaves no partial file and an old file as it was. Returns the body length, or
    // nothing (and writes nothing) when a proxy asked for a password and the prompt was declined.
    // The body of a reply with an error status stays in memory, readable as after Request. A file
    // that cannot be written throws CFileException. Flush::No for a scratch file a later step reads
    // and deletes (a download unpacked at once): its flush to the disk would only be waited for.
    std::optional<std::uint64_t> RequestToFile(const char* url, RequestType type, const char* userAgent,
                                               const std::filesystem::path& target,
                                               File::CAtomicFile::Flush flush = File::CAtomicFile::Flush::Yes);

    std::string GetResponseText() const { return std::string(m_body.View()); }
    std::string GetResponseHeaders() const { return m_headers; }
    const CByteBuffer& GetResponseBody() const { return m_body; }
    // The status code of the last response as read from its first header line (400 when none).
    int GetStatusCode() const;

    // Form fields sent by the two POST kinds, in the order added; they stay until ClearFields.
    void ClearFields() { m_fields.clear(); }
    void AddField(const std::string& name, const std::string& value);
    void AddField(const std::string& name, const char* value) { AddField(name, std::string(value ? value : "")); }
    void AddField(const std::string& name, long value);
    void AddFileField(const std::string& name, const std::uint8_t* data, std::uint32_t length,
                      const std::string& fileName);
    // The same taking over a buffer the caller filled, without a copy.
    void AddFileField(const std::string& name, CByteBuffer&& data, const std::string& fileName);
    // A file field whose bytes are read from the file while the request is sent, so that large
    // files are never held in memory. The body is the same byte for byte; a file that cannot be
    // read, or that changes size before it is sent, fails the request.
    void AddFileFieldFromPath(const std::string& name, const std::filesystem::path& path, const std::string& fileName);
    const std::vector<CHttpFormField>& GetFields() const { return m_fields; }

    // Time limits of every request: for the connection, and for a transfer that moves no byte.
    void SetTimeLimits(int connectSeconds, int stallSeconds);
    // The time a whole request may take, however steadily bytes arrive; a request with a body
    // gets the body's length at the upload floor rate on top.
    void SetTotalTimeLimit(int seconds);
    void SetUploadFloorRate(std::uint64_t bytesPerSecond);
    // The longest body Request keeps in memory; the next request lets go of a body held beyond it.
    void SetMaxBodyBytes(std::uint64_t bytes) { m_maxBodyBytes = bytes; }
    void SetProxyPrompt(ProxyPrompt prompt) { m_proxyPrompt = std::move(prompt); }
    // Asked on the requesting thread while a request runs (at least once a second, stalled or
    // not): true ends the request with CHttpClientException "请求已取消", so a user's cancel
    // never waits for a time limit.
    void SetCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

    // EncodeQueryValue (foundation/UrlEncoding.h): letters and digits stay, white space becomes
    // "+", every other byte "%XX" (upper case).
    static std::string UrlEncode(const char* text);
    static std::string UrlEncode(const std::string& text) { return UrlEncode(text.c_str()); }
    // The url-encoded body of the fields: name=UrlEncode(value) joined with "&".
    std::string MakeFormBody() const;
    // A boundary of 15 hyphens and 16 printable characters that occurs in no field.
    std::string MakeBoundary() const;
    // The multipart body of the fields with the given boundary, as one text.
    std::string MakeMultipartBody(const std::string& boundary) const;

    // Status code of raw headers: the second blank-separated piece of the first line; 400 when
    // the headers have no line feed or the line fewer than two pieces.
    static int ParseStatusCode(const std::string& rawHeaders);

private:
    struct Transfer;
    // Send, and once more with credentials when a proxy asks for them; nothing when declined.
    std::optional<std::uint64_t> Perform(const char* url, RequestType type, const char* userAgent, int rangeStart,
                                         int rangeLength, File::CAtomicFile* file);
    std::uint64_t Send(const std::string& url, RequestType type, const char* userAgent, int rangeStart, int rangeLength,
                       const ProxyCredentials* proxy, File::CAtomicFile* file);

    std::string m_headers;
    CByteBuffer m_body;
    std::vector<CHttpFormField> m_fields;
    int m_connectSeconds = kDefaultConnectSeconds;
    int m_stallSeconds = kDefaultStallSeconds;
    int m_totalSeconds = kDefaultTotalSeconds;
    std::uint64_t m_uploadFloorBytesPerSecond = kDefaultUploadFloorBytesPerSecond;
    std::uint64_t m_maxBodyBytes = kDefaultMaxBodyBytes;
    ProxyPrompt m_proxyPrompt;
    std::function<bool()> m_cancelCheck;
};

}  // namespace Tamrovel::Net
