/*
 * A client for the course server's pages that turns every reply into a body or an exception. The
 * constructor normalizes the base address. SendRequest checks the address length, sets the reply
 * limit, runs Request, which recasts HTTP status failures as CServerStatusException, and reads the
 * status headers; a reply that fails becomes a CServerReplyException carrying ErrorText's message.
 * IsLastingFailure sorts these exceptions, and file errors, into failures that retrying cannot
 * mend. IsServableName spots names a listing could only show as numeric character references.
 */
#include "serversession/ServerSession.h"

#include "coursestore/CourseServerReply.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/UrlEncoding.h"

#include <cctype>
#include <cerrno>

using namespace Tamrovel;

namespace {

constexpr std::string_view ContentLengthPrefix = "Content-Length: ";
// The code a failed reply gets when it names no reason: no row of the table has it.
constexpr long NoErrorCode = -1;

}  // namespace

CServerSession::CServerSession(std::string_view serverUrl) : m_strServerUrl(serverUrl)
{
    if (!m_strServerUrl.starts_with("http://") && !m_strServerUrl.starts_with("https://"))
        m_strServerUrl = "http://" + m_strServerUrl;
    if (!m_strServerUrl.ends_with('/'))
        m_strServerUrl += '/';
}

CServerSession::~CServerSession() = default;

void CServerSession::SetCancelCheck(std::function<bool()> check)
{
    // The check is copied first and then moved into the client, so both the session and the client
    // hold one.
    m_cancelCheck = check;
    m_httpClient.SetCancelCheck(std::move(check));
}

bool CServerSession::ParseReplyHeaders(std::string_view headers, std::string& operation, bool& successful,
                                       long& errorCode, long* contentLength)
{
    const CourseServerReply reply = CourseServerReply::Parse(headers, {});
    operation = reply.Operation;
    // A header that is absent leaves the caller's value in place, so SendRequest's defaults
    // survive.
    if (reply.HasSuccessful)
        successful = reply.Successful;
    if (reply.HasErrorCode)
        errorCode = reply.Code;
    if (contentLength) {
        // The prefix must match exactly, case and single space included; when several lines match,
        // the last one wins.
        for (std::string_view line : SplitLines(headers)) {
            if (line.starts_with(ContentLengthPrefix))
                *contentLength = LeadingLong(line.substr(ContentLengthPrefix.size()));
        }
    }
    return !operation.empty();
}

std::string CServerSession::ErrorText(long errorCode, std::string_view body)
{
    switch (errorCode) {
    case 1:
        return "对不起，HTTP代理出错！";
    case 2:
        return "对不起，页面参数错误！";
    case 4:
        return "对不起，无法打开服务器端数据库，请您与系统管理员联系！";
    case 8:
        return "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！";
    case 48:
        return "对不起，用户名或者密码错误！";
    case 49:
        return "对不起，无法访问此课程，请您与系统管理员联系！";
    case 50:
        return "对不起，无法在服务器端建立连接，请您与系统管理员联系！";
    case 64:
        // A server that names no text of its own still gets a message the user can read.
        if (body.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return "对不起，服务器出错，请您与系统管理员联系！";
        return FromCp936(body);
    case 256:
        return "对不起，无效的连接或连接已超时，请您重新登录后再进行操作！";
    case 512:
        return "对不起，您无权进行此操作，请您与系统管理员联系！";
    default:
        return "对不起，服务器出错，请您与系统管理员联系！";
    }
}

bool IsLastingFailure(const std::exception& failure)
{
    if (const auto* reply = dynamic_cast<const CServerReplyException*>(&failure)) {
        switch (reply->Code()) {
        case 2:
        case 8:
        case 48:
        case 49:
        case 512:
            return true;
        default:
            // The server's own words may refuse the operation too.
            return reply->Message().find("无权进行此操作") != std::string::npos;
        }
    }
    if (const auto* status = dynamic_cast<const CServerStatusException*>(&failure))
        return status->Status() >= 400 && status->Status() <= 499;
    if (const auto* file = dynamic_cast<const File::CFileException*>(&failure)) {
        switch (file->Error()) {
        case EISDIR:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool IsServableName(std::string_view listedName)
{
    // The search resumes two bytes after each "&#". "a&#128512;b" is refused, while "&#;" and a
    // trailing "&#12" with no ";" pass.
    for (size_t at = listedName.find("&#"); at != std::string_view::npos; at = listedName.find("&#", at + 2)) {
        size_t end = at + 2;
        while (end < listedName.size() && std::isdigit(static_cast<unsigned char>(listedName[end])))
            ++end;
        if (end > at + 2 && end < listedName.size() && listedName[end] == ';')
            return false;
    }
    return true;
}

void CServerSession::ThrowReplyError(std::string_view operation, long errorCode, std::string_view body)
{
    // SendRequest never passes 0 here, because it maps 0 to NoErrorCode first.
    if (errorCode == 0)
        return;
    throw CServerReplyException(errorCode, ErrorText(errorCode, body));
}

std::string CServerSession::SendRequest(const std::string& url, Net::CHttpClient::RequestType type,
                                        std::uint64_t maxReplyBytes)
{
    CheckUrlLength(url);
    // The client is reused across requests, so the limit is set again for each one.
    m_httpClient.SetMaxBodyBytes(maxReplyBytes);
    Request(url, type);
    const std::string headers = m_httpClient.GetResponseHeaders();
    std::string body = m_httpClient.GetResponseText();
    std::string operation;
    bool successful = false;
    long errorCode = NoErrorCode;
    if (!ParseReplyHeaders(headers, operation, successful, errorCode, nullptr)) {
        // Without an operation name the reply fails even if it said "Successful: 1".
        successful = false;
        errorCode = CourseServerReply::ErrorNoOperation;
    }
    if (!successful) {
        // A failure that names no reason, or names 0, is still a failure.
        ThrowReplyError(operation, errorCode == 0 ? NoErrorCode : errorCode, body);
    }
    return body;
}

void CServerSession::Request(const std::string& url, Net::CHttpClient::RequestType type)
{
    try {
        m_httpClient.Request(url.c_str(), type, UserAgent);
    } catch (const Net::CHttpClientException& failure) {
        const int status = m_httpClient.GetStatusCode();
        // Only a failure whose text is exactly the status text for the current status becomes
        // CServerStatusException; anything else, a connection failure included, is rethrown
        // unchanged.
        if (!failure.IsConnectionFailure() && failure.Message() == "Http " + std::to_string(status) + " 错误")
            throw CServerStatusException(failure.Message(), status);
        throw;
    }
}

std::string CServerSession::QueryValue(std::string_view utf8, const char* what)
{
    if (!FitsCp936(utf8))
        throw CRunException(std::string(what) + "含有不能使用的字符，请您重新输入。");
    return EncodeQueryValue(ToCp936(utf8));
}

void CServerSession::CheckUrlLength(const std::string& url)
{
    // The test is strictly greater, so an address of 1023 bytes is sent and one of 1024 is
    // refused.
    if (url.size() > MaxUrlLength)
        throw CRunException("对不起，请求的参数太长，请您缩短服务器地址、学校名称或用户名后再试！");
}
