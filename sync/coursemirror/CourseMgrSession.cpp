/*
 * Talks to the course server's CourseMgr.dll pages for one course, mapping failed replies to the
 * course-site error texts. GetCourseSessionId must succeed first: it stores the course id and
 * session number that HasSession checks, and each file request returns without sending until both
 * are positive. Each file request then starts a fresh form with StartForm or StartListedForm, adds
 * its own fields after it and posts through SendRequest. SendRequest lets the base class judge the
 * reply and only swaps the text of a failure.
 */
#include "sync/coursemirror/CourseMgrSession.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "serversession/FolderListing.h"

#include <cmath>

using namespace Tamrovel;

namespace {

constexpr const char* NoCourseSession = "对不起，无法连接课程，请您与系统管理员联系！";
constexpr const char* BadListing = "对不起，无法获取栏目件列表，请您与系统管理员联系！";

}  // namespace

CCourseMgrSession::CCourseMgrSession(std::string_view serverUrl) : CServerSession(serverUrl) {}

// The base is built anew from the other's address, so only the URL and the two numbers carry over.
CCourseMgrSession::CCourseMgrSession(const CCourseMgrSession& other)
    : CServerSession(other.GetServerUrl()),
      m_nCourseId(other.m_nCourseId),
      m_nSessionId(other.m_nSessionId)
{
}

CCourseMgrSession::~CCourseMgrSession() = default;

std::string CCourseMgrSession::ErrorText(long errorCode, std::string_view body)
{
    // The login table's rows, except where this table differs.
    switch (errorCode) {
    // Codes 17 and 18 have texts of their own; 49 borrows the base's text for 50, and 50, 256 and
    // 512 borrow the base's text for -1.
    case 17:
        return "对不起，多人无法同时使用本课程！";
    case 18:
        return "对不起，同时在线课程数量过多，请您稍后再试！";
    case 49:
        return CServerSession::ErrorText(50, body);
    case 50:
    case 256:
    case 512:
        return CServerSession::ErrorText(-1, body);
    default:
        return CServerSession::ErrorText(errorCode, body);
    }
}

void CCourseMgrSession::ThrowReplyError(std::string_view, long errorCode, std::string_view body)
{
    // The operation name is not used: only the code and the body choose the text.
    if (errorCode == 0)
        return;
    throw CServerReplyException(errorCode, ErrorText(errorCode, body));
}

std::string CCourseMgrSession::SendRequest(const std::string& url, Net::CHttpClient::RequestType type,
                                           std::uint64_t maxReplyBytes)
{
    // The base check decides success and the code; only the texts differ.
    try {
        return CServerSession::SendRequest(url, type, maxReplyBytes);
    } catch (const CServerReplyException& failure) {
        // Code 64 keeps the base exception and its text unchanged.
        if (failure.Code() == 64)
            throw;
        ThrowReplyError("", failure.Code(), "");
        // Reached only when the code is 0, where ThrowReplyError returns; the base exception then
        // goes on as it was.
        throw;
    }
}

std::vector<MirrorFileEntry> CCourseMgrSession::ParseDirectoryListing(std::string_view body)
{
    std::vector<FolderListingEntry> read;
    ParseFolderListing(body, BadListing, read);
    std::vector<MirrorFileEntry> entries;
    for (const auto& line : read) {
        MirrorFileEntry entry;
        entry.Name = line.ShownName();
        entry.ListedName = line.listedName;
        entry.IsDirectory = line.isDirectory;
        // The course site counts sizes in whole bytes.
        entry.Size = std::trunc(line.size);
        entry.LastWriteTime = line.time;
        entries.push_back(entry);
    }
    return entries;
}

std::string CCourseMgrSession::PageUrl(const char* command) const
{
    // The server address is joined as stored, so PageUrl("DeleteFile") yields that address
    // followed by ISAPI/CourseMgr.dll?DeleteFile.
    return m_strServerUrl + "ISAPI/CourseMgr.dll?" + command;
}

void CCourseMgrSession::StartForm(const std::string& relativePath)
{
    // The check throws before the form is cleared, so a refused name leaves the previous form's
    // fields in the client.
    if (!FitsCp936(relativePath))
        throw CRunException("文件名 " + relativePath + " 含有不能使用的字符！");
    StartListedForm(ToCp936(relativePath));
}

void CCourseMgrSession::StartListedForm(const std::string& relativePathBytes)
{
    m_httpClient.ClearFields();
    m_httpClient.AddField("CourseId", m_nCourseId);
    m_httpClient.AddField("SessionId", m_nSessionId);
    m_httpClient.AddField("RelativePath", relativePathBytes);
}

void CCourseMgrSession::GetCourseSessionId(const CourseInfo& course)
{
    const std::string body = SendRequest(PageUrl("GetCourseSessionId?CourseId=") + std::to_string(course.Id),
                                         Net::CHttpClient::requestGet);
    const std::vector<std::string> lines = SplitLines(body);
    // The second line must begin with a number above zero as LeadingLong reads it; otherwise the
    // throw leaves both stored numbers as they were.
    if (lines.size() < 2 || lines[1].empty() || LeadingLong(lines[1]) <= 0)
        throw CRunException(NoCourseSession);
    m_nCourseId = course.Id;
    m_nSessionId = LeadingLong(lines[1]);
}

void CCourseMgrSession::GetDirectoryInfo(std::vector<MirrorFileEntry>& entries, const std::string& relativePath)
{
    if (!HasSession())
        return;
    // Entries are cleared only once a session exists and before the form is built, so a name
    // StartForm refuses leaves the vector empty.
    entries.clear();
    StartForm(relativePath);
    entries = ParseDirectoryListing(
        SendRequest(PageUrl("GetDirectoryInfo"), Net::CHttpClient::requestPostForm, ListingReplyBytes));
}

void CCourseMgrSession::ApplyUploadFile(const std::string& relativePath, long fileSize, long lastWriteTime)
{
    if (!HasSession())
        return;
    StartForm(relativePath);
    // Added after StartForm, which clears the form first; in the reverse order these fields would
    // be lost.
    m_httpClient.AddField("FileSize", fileSize);
    m_httpClient.AddField("LastWriteTime", lastWriteTime);
    SendRequest(PageUrl("ApplyUploadFile"), Net::CHttpClient::requestPostForm);
}

void CCourseMgrSession::UploadFile(const void* data, long size, const std::string& relativePath, long filePos,
                                   long timeLastWrite)
{
    if (!HasSession())
        return;
    StartForm(relativePath);
    m_httpClient.AddField("FilePos", filePos);
    // The size goes both as the length of the file part and as the BufferSize field.
    m_httpClient.AddFileField("Data", static_cast<const std::uint8_t*>(data), static_cast<std::uint32_t>(size), "");
    m_httpClient.AddField("BufferSize", size);
    m_httpClient.AddField("TimeLastWrite", timeLastWrite);
    SendRequest(PageUrl("UploadFile"), Net::CHttpClient::requestPostMultipart);
}

void CCourseMgrSession::DeleteDirectory(const std::string& relativePath)
{
    if (!HasSession())
        return;
    StartForm(relativePath);
    SendRequest(PageUrl("DeleteDirectory"), Net::CHttpClient::requestPostForm);
}

void CCourseMgrSession::DeleteFile(const std::string& relativePath)
{
    if (!HasSession())
        return;
    StartForm(relativePath);
    SendRequest(PageUrl("DeleteFile"), Net::CHttpClient::requestPostForm);
}

void CCourseMgrSession::DeleteListed(const std::string& relativePathBytes, bool directory)
{
    if (!HasSession())
        return;
    // The bytes skip the CP936 check and conversion, so a listed name goes back exactly as the
    // server sent it.
    StartListedForm(relativePathBytes);
    SendRequest(PageUrl(directory ? "DeleteDirectory" : "DeleteFile"), Net::CHttpClient::requestPostForm);
}
