#include "foundation/HttpClient.h"

#include "foundation/AtomicFile.h"
#include "foundation/CurlLibrary.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlEncoding.h"
#include "foundation/WorkQueue.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>

namespace Tamrovel::Net {

namespace {

constexpr char kBoundaryAlphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`~!@#$%^&*()-_=+[{]}\\|;:'\",<.>/?";
static_assert(sizeof kBoundaryAlphabet - 1 == 94);

constexpr curl_off_t kLargeBody = 1 << 20;
constexpr curl_off_t kDefaultUploadBuffer = 64 * 1024;

constexpr curl_off_t RoundUp(curl_off_t value, curl_off_t step)
{
    return (value + step - 1) / step * step;
}

// The open connections of every thread's handle, in one pool: a thread's request reuses the
// connection another thread's request to that server left open (a job's workers end with it).
// Never destroyed: handles of threads that end after the program's static objects still use it.
class CurlShare {
public:
    CurlShare() : m_share(Curl().share_init())
    {
        if (!m_share)
            return;
        Curl().share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CurlShare::Lock);
        Curl().share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CurlShare::Unlock);
        Curl().share_setopt(m_share, CURLSHOPT_USERDATA, this);
        Curl().share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    CURLSH* Get() const { return m_share; }

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<CurlShare*>(self)->m_locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self)
    {
        static_cast<CurlShare*>(self)->m_locks[data].unlock();
    }

    CURLSH* m_share;
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
};

CURLSH* SharedConnections()
{
    static CurlShare* const share = new CurlShare;
    return share->Get();
}

// One curl handle per thread, reset before every request; the connections it opens stay in the
// shared pool, so the next request to the same server reuses one the server kept alive.
class CurlHandle {
public:
    CurlHandle() : m_curl(&Curl()), m_handle(m_curl->easy_init()) {}
    ~CurlHandle()
    {
        if (m_handle)
            m_curl->easy_cleanup(m_handle);
    }
    CURL* Get()
    {
        if (!m_handle)
            throw CHttpClientException("无法初始化网络连接");
        m_curl->easy_reset(m_handle);
        if (CURLSH* share = SharedConnections())
            SetCurlOption(m_handle, CURLOPT_SHARE, share);
        // Room for the parallel transfers of several threads.
        SetCurlOption(m_handle, CURLOPT_MAXCONNECTS, 32L);
        return m_handle;
    }

private:
    const CurlFunctions* m_curl;
    CURL* m_handle;
};

CURL* ThreadHandle()
{
    thread_local CurlHandle handle;
    return handle.Get();
}

class CurlList {
public:
    ~CurlList()
    {
        if (m_list)
            Curl().slist_free_all(m_list);
    }
    void Add(const std::string& line) { m_list = Curl().slist_append(m_list, line.c_str()); }
    curl_slist* Get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

class CurlUrl {
public:
    CurlUrl() : m_url(Curl().url()) {}
    ~CurlUrl() { Curl().url_cleanup(m_url); }
    CURLU* Get() const { return m_url; }
    std::string Part(CURLUPart part, unsigned flags = 0) const
    {
        char* text = nullptr;
        if (Curl().url_get(m_url, part, &text, flags) != CURLUE_OK || !text)
            return {};
        std::string result(text);
        Curl().free(text);
        return result;
    }

private:
    CURLU* m_url;
};

std::mt19937& BoundaryRandom()
{
    thread_local std::mt19937 generator([] {
        std::random_device device;
        return static_cast<std::mt19937::result_type>(
            device() ^ static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }());
    return generator;
}

bool Contains(std::string_view haystack, std::string_view needle)
{
    return haystack.size() >= needle.size() &&
           memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

// Whether the file holds the bytes; read through a mapping, so the file is never copied.
bool FileContains(const std::filesystem::path& path, std::string_view needle)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CRunException("无法读取上传的文件：" + path.string());
    struct stat info {};
    bool found = false;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                              fd, 0);
        if (mapped == MAP_FAILED) {
            ::close(fd);
            throw CRunException("无法读取上传的文件：" + path.string());
        }
        ::madvise(mapped, static_cast<std::size_t>(info.st_size), MADV_SEQUENTIAL);
        found = Contains(std::string_view(static_cast<const char*>(mapped), static_cast<std::size_t>(info.st_size)),
                         needle);
        ::munmap(mapped, static_cast<std::size_t>(info.st_size));
    }
    ::close(fd);
    return found;
}

std::uint64_t SourceFileSize(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        throw CRunException("无法读取上传的文件：" + path.string());
    return size;
}

// One piece of a request body: bytes in memory, or a whole file read while sending.
struct BodyPiece {
    std::string_view bytes;
    const std::filesystem::path* file = nullptr;
    std::uint64_t size = 0;
};

void CheckFieldText(const std::string& text)
{
    if (text.find_first_of(std::string_view("\r\n\"\0", 4)) != std::string::npos)
        throw CRunException("表单字段名中不能有引号、换行或空字符：" + text);
}

// Host and port of a URL for messages; the path and query may carry request values.
std::string Endpoint(const std::string& url)
{
    CurlUrl parsed;
    if (Curl().url_set(parsed.Get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return url;
    return parsed.Part(CURLUPART_HOST) + ":" + parsed.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

// libcurl's words for a message: the request's address, whose path and query may carry request
// values, is cut to its endpoint wherever they name it.
std::string LibraryWords(const std::string& words, const std::string& url, const std::string& endpoint)
{
    std::string shown = ReplaceAll(words, url, endpoint);
    const size_t scheme = url.find("://");
    const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (path != std::string::npos && url.size() - path > 1)
        shown = ReplaceAll(shown, std::string_view(url).substr(path), "");
    return shown;
}

// Lays the multipart body out as pieces; the field bytes are referenced, not copied.
void LayOutMultipart(const std::vector<CHttpFormField>& fields, const std::string& boundary,
                     std::deque<std::string>& texts, std::vector<BodyPiece>& pieces)
{
    auto text = [&](std::string piece) {
        texts.push_back(std::move(piece));
        pieces.push_back(BodyPiece{texts.back()});
    };
    for (const auto& field : fields) {
        text("--" + boundary + "\r\n");
        if (field.kind == CHttpFormField::kindText) {
            text("Content-Disposition: form-data; name=\"" + field.name + "\"\r\n\r\n");
            pieces.push_back(BodyPiece{field.value});
            text("\r\n");
        } else if (field.kind == CHttpFormField::kindFile) {
            const bool fromFile = !field.sourcePath.empty();
            const std::uint64_t size = fromFile ? SourceFileSize(field.sourcePath) : field.data.Length();
            text("Content-Disposition: form-data; name=\"" + field.name + "\"; filename=\"" + field.fileName +
                 "\"\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n");
            if (fromFile)
                pieces.push_back(BodyPiece{{}, &field.sourcePath, size});
            else
                pieces.push_back(BodyPiece{field.data.View()});
            text("\r\n");
        }
    }
    text("--" + boundary + "--\r\n");
}

// The URL as it is sent: plain HTTP to the URL's host and port (the scheme plays no part), with
// the bytes a request line cannot carry escaped. Throws CRunException for an unusable URL.
std::string RequestTarget(const std::string& given)
{
    // Callers put values into URLs as they stand (blanks, CP936 bytes, "#"); they travel
    // percent-escaped and the server reads the same bytes.
    const std::string escaped = EscapeRequestUrl(given);
    CurlUrl parsed;
    const CURLUcode parseError = Curl().url_set(parsed.Get(), CURLUPART_URL, escaped.c_str(),
                                                CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS);
    const std::string host = parseError == CURLUE_OK ? parsed.Part(CURLUPART_HOST) : std::string();
    if (parseError != CURLUE_OK || host.empty()) {
        const char* reason = parseError != CURLUE_OK ? Curl().url_strerror(parseError) : "No host part in the URL";
        char message[2300];
        std::snprintf(message, sizeof message, "对不起，无效的Url（%s）：\n%s", reason, given.c_str());
        throw CRunException(message);
    }
    std::string target = "http://" + host + ":" + parsed.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT) +
                         parsed.Part(CURLUPART_PATH);
    const std::string query = parsed.Part(CURLUPART_QUERY);
    if (!query.empty())
        target += "?" + query;
    return target;
}

// Empties the file before a body is written into it (again, after a proxy asked for a password).
void Rewind(File::CAtomicFile& file)
{
    if (::ftruncate(file.Fd(), 0) != 0 || ::lseek(file.Fd(), 0, SEEK_SET) != 0)
        throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ！",
                                   file.TempPath().c_str());
}

}  // namespace

void CHttpClient::BeginSetUp()
{
    // Ended, or waited for, when the program ends.
    static CWorkQueue setUp(1);
    static std::once_flag started;
    // A library that cannot be loaded fails the first request, in the suite's words.
    std::call_once(started, [] {
        setUp.Add([] {
            try {
                Curl();
            } catch (const CHttpClientException&) {
            }
        });
    });
}

// What one transfer reads and writes while curl runs, and the steps of sending it.
struct CHttpClient::Transfer {
    using Clock = std::chrono::steady_clock;

    Transfer(CHttpClient& owner, const std::string& target, File::CAtomicFile* bodyFile)
        : client(&owner),
          curl(ThreadHandle()),
          url(target),
          file(bodyFile)
    {
    }
    ~Transfer()
    {
        if (uploadFd >= 0)
            ::close(uploadFd);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void SetCommonOptions(const char* userAgent, const ProxyCredentials* proxy);
    void SetRequestKind(RequestType type, int rangeStart, int rangeLength);
    void AllowForBody(std::uint64_t bodyBytes);
    void ThrowOnFailure(CURLcode result) const;
    std::uint64_t ResultLength(RequestType type) const;

    CHttpClient* client;
    CURL* curl;
    const std::string& url;
    File::CAtomicFile* file;  // where a successful reply's body goes; null: into the client's buffer
    CurlList headers;
    char errorText[CURL_ERROR_SIZE] = {};

    // The request body: the form text, or the multipart layout in pieces.
    std::string formBody;
    std::deque<std::string> multipartTexts;
    std::vector<BodyPiece> upload;
    std::size_t piece = 0;
    std::uint64_t offset = 0;
    int uploadFd = -1;
    bool uploadChanged = false;

    // The reply: its announced length, what arrived and where it went.
    bool headersTooLong = false;
    std::optional<std::uint64_t> announcedLength;
    std::string unreadableLength;  // a Content-Length too large to hold, as sent
    bool bodyStarted = false;
    bool bodyToFile = false;
    bool bodyTooLarge = false;
    std::uint64_t received = 0;
    std::uint64_t writtenBack = 0;  // bytes of the file whose disk writes were started
    std::exception_ptr writeFailure;

    // Time limits: a transfer that moves no byte for the stall limit, and the whole request.
    Clock::duration stallLimit{};
    Clock::time_point lastMove = Clock::now();
    Clock::time_point deadline = Clock::time_point::max();
    std::uint64_t allowedSeconds = 0;
    curl_off_t lastDown = 0, lastUp = 0;
    bool stalled = false;
    bool deadlinePassed = false;
    bool cancelled = false;

    static int OnProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        auto* t = static_cast<Transfer*>(self);
        if (t->client->m_cancelCheck && t->client->m_cancelCheck()) {
            t->cancelled = true;
            return 1;
        }
        const auto now = Clock::now();
        if (now >= t->deadline) {
            t->deadlinePassed = true;
            return 1;
        }
        // The connect time limit covers connecting; a reused connection has no connect time, but
        // its request goes out at once, which the pretransfer time shows.
        curl_off_t connected = 0, started = 0;
        GetCurlInfo(t->curl, CURLINFO_CONNECT_TIME_T, &connected);
        GetCurlInfo(t->curl, CURLINFO_PRETRANSFER_TIME_T, &started);
        if ((connected == 0 && started == 0) || down != t->lastDown || up != t->lastUp) {
            t->lastDown = down;
            t->lastUp = up;
            t->lastMove = now;
            return 0;
        }
        if (now - t->lastMove < t->stallLimit)
            return 0;
        t->stalled = true;
        return 1;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        std::string& headers = t->client->m_headers;
        if (line.starts_with("HTTP/")) {
            headers.clear();  // a new response (after an interim one) replaces what was kept
            t->announcedLength.reset();
        }
        if (headers.size() + line.size() > kMaxHeaderBytes) {
            t->headersTooLong = true;
            return 0;
        }
        headers.append(line);
        if (StartsWithNoCase(line, "Content-Length:") && !t->ReadAnnouncedLength(line.substr(15)))
            return 0;
        return line.size();
    }

    // False when the value is a number too large to hold: no body could ever match it.
    bool ReadAnnouncedLength(std::string_view value)
    {
        const auto digits = value.find_first_not_of(" \t");
        if (digits == std::string_view::npos || value[digits] < '0' || value[digits] > '9')
            return true;
        value.remove_prefix(digits);
        value = value.substr(0, value.find_first_not_of("0123456789"));
        std::uint64_t length = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (error != std::errc() || length > static_cast<std::uint64_t>(INT64_MAX)) {
            unreadableLength = std::string(value.substr(0, 40));
            return false;
        }
        announcedLength = length;
        return true;
    }

    // At the first body byte the status is known: only a successful body goes into the file.
    bool StartBody()
    {
        bodyStarted = true;
        const int status = client->GetStatusCode();
        bodyToFile = file && status >= 200 && status <= 399;
        if (bodyToFile || !announcedLength)
            return true;
        if (*announcedLength > client->m_maxBodyBytes) {
            bodyTooLarge = true;
            return false;
        }
        client->m_body.Reserve(static_cast<std::size_t>(*announcedLength));
        return true;
    }

    // The file is flushed when it is committed; starting the disk writes while the body still
    // arrives leaves that flush little to wait for.
    void StartWriteBack(std::uint64_t written)
    {
        constexpr std::uint64_t kStep = 8 << 20;
        if (!file->Flushes() || written - writtenBack < kStep)
            return;
        ::sync_file_range(file->Fd(), static_cast<off_t>(writtenBack), static_cast<off_t>(written - writtenBack),
                          SYNC_FILE_RANGE_WRITE);
        writtenBack = written;
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t len = size * count;
        if (!t->bodyStarted && !t->StartBody())
            return 0;
        if (t->bodyToFile) {
            try {
                t->file->Write(std::string_view(data, len));
            } catch (...) {
                t->writeFailure = std::current_exception();
                return 0;
            }
            t->StartWriteBack(t->received + len);
        } else {
            if (t->received + len > t->client->m_maxBodyBytes) {
                t->bodyTooLarge = true;
                return 0;
            }
            t->client->m_body.Append(data, len);
        }
        t->received += len;
        return len;
    }

    // Back to the body's start: libcurl sends it again when a reused connection turns out closed.
    static int OnSeek(void* self, curl_off_t position, int origin)
    {
        auto* t = static_cast<Transfer*>(self);
        if (position != 0 || origin != SEEK_SET)
            return CURL_SEEKFUNC_CANTSEEK;
        if (t->uploadFd >= 0)
            ::close(t->uploadFd);
        t->uploadFd = -1;
        t->piece = 0;
        t->offset = 0;
        return CURL_SEEKFUNC_OK;
    }

    static std::size_t OnUpload(char* buffer, std::size_t size, std::size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t room = size * count;
        std::size_t written = 0;
        while (written < room && t->piece < t->upload.size()) {
            const BodyPiece& current = t->upload[t->piece];
            const std::uint64_t length = current.file ? current.size : current.bytes.size();
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room - written, length - t->offset));
            if (!current.file) {
                std::memcpy(buffer + written, current.bytes.data() + t->offset, n);
            } else if (n > 0) {
                if (t->uploadFd < 0)
                    t->uploadFd = ::open(current.file->c_str(), O_RDONLY | O_CLOEXEC);
                const ssize_t got = t->uploadFd < 0 ? -1 : ::read(t->uploadFd, buffer + written, n);
                if (got <= 0) {
                    t->uploadChanged = true;
                    return CURL_READFUNC_ABORT;
                }
                written += static_cast<std::size_t>(got);
                t->offset += static_cast<std::uint64_t>(got);
                if (t->offset < length)
                    continue;
                char extra;
                if (::read(t->uploadFd, &extra, 1) != 0) {
                    t->uploadChanged = true;
                    return CURL_READFUNC_ABORT;
                }
                ::close(t->uploadFd);
                t->uploadFd = -1;
                ++t->piece;
                t->offset = 0;
                continue;
            }
            written += n;
            t->offset += n;
            if (t->offset == length) {
                ++t->piece;
                t->offset = 0;
            }
        }
        return written;
    }
};

void CHttpClient::Transfer::SetCommonOptions(const char* userAgent, const ProxyCredentials* proxy)
{
    headers.Add("Accept: */*");
    headers.Add("Expect:");
    // As the original client library did: the server may keep the connection for the next
    // request of this thread, which libcurl then reuses.
    headers.Add("Connection: Keep-Alive");
    SetCurlOption(curl, CURLOPT_URL, url.c_str());
    SetCurlOption(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    SetCurlOption(curl, CURLOPT_PATH_AS_IS, 1L);
    SetCurlOption(curl, CURLOPT_NOSIGNAL, 1L);
    SetCurlOption(curl, CURLOPT_FOLLOWLOCATION, 0L);
    SetCurlOption(curl, CURLOPT_ERRORBUFFER, errorText);
    SetCurlOption(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    SetCurlOption(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(client->m_connectSeconds));
    stallLimit = std::chrono::seconds(client->m_stallSeconds);
    allowedSeconds = client->m_totalSeconds;
    deadline = Clock::now() + std::chrono::seconds(allowedSeconds);
    SetCurlOption(curl, CURLOPT_NOPROGRESS, 0L);
    SetCurlOption(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    SetCurlOption(curl, CURLOPT_XFERINFODATA, this);
    SetCurlOption(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    SetCurlOption(curl, CURLOPT_HEADERDATA, this);
    SetCurlOption(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    SetCurlOption(curl, CURLOPT_WRITEDATA, this);
    if (userAgent)
        SetCurlOption(curl, CURLOPT_USERAGENT, userAgent);
    // The system's proxy settings apply, but never to the loopback address.
    std::string noProxy = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* value = std::getenv(name); value && *value) {
            noProxy = noProxy + "," + value;
            break;
        }
    SetCurlOption(curl, CURLOPT_NOPROXY, noProxy.c_str());
    if (proxy) {
        SetCurlOption(curl, CURLOPT_PROXYUSERNAME, proxy->user.c_str());
        SetCurlOption(curl, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
    }
}

void CHttpClient::Transfer::SetRequestKind(RequestType type, int rangeStart, int rangeLength)
{
    switch (type) {
    case requestGet:
        if (rangeStart >= 0 && rangeLength > 0)
            headers.Add("Range: bytes=" + std::to_string(rangeStart) + "-" +
                        std::to_string(static_cast<long long>(rangeStart) + rangeLength - 1));
        SetCurlOption(curl, CURLOPT_HTTPGET, 1L);
        break;
    case requestPostForm:
        formBody = client->MakeFormBody();
        headers.Add("Content-Type: application/x-www-form-urlencoded");
        SetCurlOption(curl, CURLOPT_POST, 1L);
        SetCurlOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formBody.size()));
        SetCurlOption(curl, CURLOPT_POSTFIELDS, formBody.c_str());
        AllowForBody(formBody.size());
        break;
    case requestPostMultipart: {
        const std::string boundary = client->MakeBoundary();
        LayOutMultipart(client->m_fields, boundary, multipartTexts, upload);
        curl_off_t length = 0;
        for (const auto& part : upload)
            length += static_cast<curl_off_t>(part.file ? part.size : part.bytes.size());
        headers.Add("Content-Type: multipart/form-data; boundary=--" + boundary);
        SetCurlOption(curl, CURLOPT_POST, 1L);
        SetCurlOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, length);
        // libcurl allocates the buffer afresh for every request that sets it, so a large one
        // only for a large body. A body a little over the default 64 KiB (a transfer piece with
        // its fields) gets one of its own size and leaves in one send instead of two.
        if (length > kLargeBody)
            SetCurlOption(curl, CURLOPT_UPLOAD_BUFFERSIZE, 2L * 1024 * 1024);
        else if (length > kDefaultUploadBuffer)
            SetCurlOption(curl, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(RoundUp(length, 16 * 1024)));
        SetCurlOption(curl, CURLOPT_READFUNCTION, &Transfer::OnUpload);
        SetCurlOption(curl, CURLOPT_READDATA, this);
        SetCurlOption(curl, CURLOPT_SEEKFUNCTION, &Transfer::OnSeek);
        SetCurlOption(curl, CURLOPT_SEEKDATA, this);
        AllowForBody(static_cast<std::uint64_t>(length));
        break;
    }
    case requestHead:
        SetCurlOption(curl, CURLOPT_NOBODY, 1L);
        break;
    default:
        throw CRunException("未知的请求类型：" + std::to_string(static_cast<int>(type)));
    }
    SetCurlOption(curl, CURLOPT_HTTPHEADER, headers.Get());
}

void CHttpClient::Transfer::AllowForBody(std::uint64_t bodyBytes)
{
    const std::uint64_t rate = client->m_uploadFloorBytesPerSecond;
    // Capped far beyond any real upload, so that the time point stays within its range.
    const std::uint64_t extra = std::min<std::uint64_t>(bodyBytes / rate + (bodyBytes % rate != 0), 1ULL << 31);
    allowedSeconds += extra;
    deadline += std::chrono::seconds(extra);
}

void CHttpClient::Transfer::ThrowOnFailure(CURLcode result) const
{
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    const std::string endpoint = Endpoint(url);
    if (cancelled)
        throw CHttpClientException("请求已取消：" + endpoint);
    if (uploadChanged)
        throw CHttpClientException("上传的文件在发送时发生了变化：" + endpoint);
    if (headersTooLong)
        throw CHttpClientException("服务器应答头超过" + std::to_string(kMaxHeaderBytes) + "字节：" + endpoint);
    if (!unreadableLength.empty())
        throw CHttpClientException("服务器应答的长度" + unreadableLength + "字节无法处理：" + endpoint);
    if (bodyTooLarge)
        throw CHttpClientException("服务器应答超过" + std::to_string(client->m_maxBodyBytes) + "字节，请求已中止：" +
                                   endpoint);
    if (deadlinePassed)
        throw CHttpClientException("请求在" + std::to_string(allowedSeconds) + "秒内没有完成，已中止：" + endpoint);
    constexpr auto lost = CHttpClientException::Cause::Connection;
    if (result == CURLE_OPERATION_TIMEDOUT)
        throw CHttpClientException("连接服务器超时（" + std::to_string(client->m_connectSeconds) + "秒）：" + endpoint,
                                   lost);
    if (stalled)
        throw CHttpClientException(
            "服务器" + std::to_string(client->m_stallSeconds) + "秒没有传送数据，请求已中止：" + endpoint, lost);
    if (result != CURLE_OK) {
        // The teacher reads this in a message box in the suite's language. Where the suite has no
        // words of its own for the failure (a reply cut short, a TLS refusal), libcurl's follow, for
        // whoever the teacher asks for help. Not on standard error: a child program hands its
        // reason to its parent there.
        const std::string library = errorText[0] ? errorText : Curl().easy_strerror(result);
        std::string message;
        switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
            message = "找不到服务器：" + endpoint;
            break;
        case CURLE_COULDNT_CONNECT:
            message = "无法连接服务器：" + endpoint;
            break;
        default:
            message = "与服务器通讯失败：" + endpoint + "（" + LibraryWords(library, url, endpoint) + "）";
            break;
        }
        switch (result) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            throw CHttpClientException(message, library, lost);
        default:
            throw CHttpClientException(message, library);
        }
    }
    const int status = client->GetStatusCode();
    if (status < 200 || status > 399) {
        char message[64];
        std::snprintf(message, sizeof message, "Http %d 错误", status);
        throw CHttpClientException(message);
    }
}

std::uint64_t CHttpClient::Transfer::ResultLength(RequestType type) const
{
    if (type == requestHead) {
        if (!announcedLength)
            throw CHttpClientException("服务器应答中没有Content-Length：" + Endpoint(url));
        return *announcedLength;
    }
    if (announcedLength && *announcedLength != received)
        throw CHttpClientException("服务器应答不完整：应有" + std::to_string(*announcedLength) + "字节，收到" +
                                       std::to_string(received) + "字节：" + Endpoint(url),
                                   CHttpClientException::Cause::Connection);
    return received;
}

void CHttpClient::AddField(const std::string& name, const std::string& value)
{
    CheckFieldText(name);
    CHttpFormField field;
    field.name = name;
    field.kind = CHttpFormField::kindText;
    field.value = value;
    m_fields.push_back(std::move(field));
}

void CHttpClient::AddField(const std::string& name, long value)
{
    AddField(name, std::to_string(value));
}

void CHttpClient::AddFileField(const std::string& name, const std::uint8_t* data, std::uint32_t length,
                               const std::string& fileName)
{
    CheckFieldText(name);
    CheckFieldText(fileName);
    CHttpFormField field;
    field.name = name;
    field.kind = CHttpFormField::kindFile;
    if (data && length > 0)
        field.data.Append(data, length);
    field.fileName = fileName;
    m_fields.push_back(std::move(field));
}

void CHttpClient::AddFileField(const std::string& name, CByteBuffer&& data, const std::string& fileName)
{
    CheckFieldText(name);
    CheckFieldText(fileName);
    CHttpFormField field;
    field.name = name;
    field.kind = CHttpFormField::kindFile;
    field.data = std::move(data);
    field.fileName = fileName;
    m_fields.push_back(std::move(field));
}

void CHttpClient::AddFileFieldFromPath(const std::string& name, const std::filesystem::path& path,
                                       const std::string& fileName)
{
    CheckFieldText(name);
    CheckFieldText(fileName);
    SourceFileSize(path);
    CHttpFormField field;
    field.name = name;
    field.kind = CHttpFormField::kindFile;
    field.fileName = fileName;
    field.sourcePath = path;
    m_fields.push_back(std::move(field));
}

void CHttpClient::SetTimeLimits(int connectSeconds, int stallSeconds)
{
    m_connectSeconds = std::max(1, connectSeconds);
    m_stallSeconds = std::max(1, stallSeconds);
}

void CHttpClient::SetTotalTimeLimit(int seconds)
{
    m_totalSeconds = std::max(1, seconds);
}

void CHttpClient::SetUploadFloorRate(std::uint64_t bytesPerSecond)
{
    m_uploadFloorBytesPerSecond = std::max<std::uint64_t>(1, bytesPerSecond);
}

std::string CHttpClient::UrlEncode(const char* text)
{
    return text ? EncodeQueryValue(text) : std::string();
}

std::string CHttpClient::MakeFormBody() const
{
    std::string body;
    for (const auto& field : m_fields) {
        if (!body.empty())
            body += '&';
        body += field.name + "=" + EncodeQueryValue(field.value);
    }
    return body;
}

std::string CHttpClient::MakeBoundary() const
{
    std::uniform_int_distribution<int> pick(0, 93);
    for (;;) {
        std::string boundary(15, '-');
        for (int i = 0; i < 16; ++i)
            boundary += kBoundaryAlphabet[pick(BoundaryRandom())];
        const bool used = std::any_of(m_fields.begin(), m_fields.end(), [&boundary](const CHttpFormField& field) {
            if (field.kind != CHttpFormField::kindFile)
                return Contains(field.value, boundary);
            return field.sourcePath.empty() ? Contains(field.data.View(), boundary)
                                            : FileContains(field.sourcePath, boundary);
        });
        if (!used)
            return boundary;
    }
}

std::string CHttpClient::MakeMultipartBody(const std::string& boundary) const
{
    std::deque<std::string> texts;
    std::vector<BodyPiece> pieces;
    LayOutMultipart(m_fields, boundary, texts, pieces);
    std::string body;
    for (const auto& piece : pieces) {
        if (!piece.file) {
            body.append(piece.bytes);
            continue;
        }
        std::ifstream in(*piece.file, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(piece.size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!in)
            throw CRunException("无法读取上传的文件：" + piece.file->string());
        body += bytes;
    }
    return body;
}

int CHttpClient::ParseStatusCode(const std::string& rawHeaders)
{
    const auto lineEnd = rawHeaders.find('\n');
    if (lineEnd == std::string::npos)
        return 400;
    std::string_view line(rawHeaders.data(), lineEnd);
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return 400;
    const auto blank = line.find(' ', first);
    if (blank == std::string_view::npos)
        return 400;
    const auto start = line.find_first_not_of(' ', blank);
    if (start == std::string_view::npos || line.substr(start).find_first_not_of("\r") == std::string_view::npos)
        return 400;
    return std::atoi(std::string(line.substr(start)).c_str());
}

int CHttpClient::GetStatusCode() const
{
    return ParseStatusCode(m_headers);
}

std::uint32_t CHttpClient::Request(const char* url, RequestType type, const char* userAgent, int rangeStart,
                                   int rangeLength)
{
    const std::optional<std::uint64_t> length = Perform(url, type, userAgent, rangeStart, rangeLength, nullptr);
    if (!length)
        return 0;
    // The length travels as 32 bits: a larger one is refused rather than wrapped.
    if (*length > UINT32_MAX)
        throw CHttpClientException("应答长度" + std::to_string(*length) + "字节超过4GB，无法处理：" +
                                   Endpoint(EscapeRequestUrl(url ? url : "")));
    return static_cast<std::uint32_t>(*length);
}

std::optional<std::uint64_t> CHttpClient::RequestToFile(const char* url, RequestType type, const char* userAgent,
                                                        const std::filesystem::path& target,
                                                        File::CAtomicFile::Flush flush)
{
    if (type == requestHead)
        throw CRunException("HEAD请求没有可以保存的内容");
    File::CAtomicFile file(target, flush);
    const std::optional<std::uint64_t> length = Perform(url, type, userAgent, -1, 0, &file);
    if (length)
        file.Commit();
    return length;
}

std::optional<std::uint64_t> CHttpClient::Perform(const char* url, RequestType type, const char* userAgent,
                                                  int rangeStart, int rangeLength, File::CAtomicFile* file)
{
    const std::string given = url ? url : "";
    const std::string target = RequestTarget(given);
    try {
        return Send(target, type, userAgent, rangeStart, rangeLength, nullptr, file);
    } catch (const CHttpClientException&) {
        if (GetStatusCode() != 407)
            throw;
    }
    ProxyCredentials credentials;
    if (!m_proxyPrompt || !m_proxyPrompt(given, credentials))
        return std::nullopt;
    return Send(target, type, userAgent, rangeStart, rangeLength, &credentials, file);
}

std::uint64_t CHttpClient::Send(const std::string& url, RequestType type, const char* userAgent, int rangeStart,
                                int rangeLength, const ProxyCredentials* proxy, File::CAtomicFile* file)
{
    m_headers.clear();
    // Storage an earlier, longer reply left is not kept beyond what this request may take.
    if (m_body.Capacity() > m_maxBodyBytes)
        m_body = CByteBuffer();
    else
        m_body.Clear();
    if (file)
        Rewind(*file);
    Transfer transfer(*this, url, file);
    transfer.SetCommonOptions(userAgent, proxy);
    transfer.SetRequestKind(type, rangeStart, rangeLength);
    transfer.ThrowOnFailure(Curl().easy_perform(transfer.curl));
    return transfer.ResultLength(type);
}

}  // namespace Tamrovel::Net
