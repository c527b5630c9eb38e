/*
 * Builds and sends the requests of one course's data pages. Each request method first clears the
 * HTTP client's fields and adds CourseId and SessionId; file pages also add the root and the
 * relative path. UTF-8 texts pass through WireText into CP936, and the request posts to the server
 * URL plus Page plus the page's name. Each method sends nothing, or returns an empty result, while
 * CourseId or SessionId is not positive. MakeNodeInfoBlob builds the binary blob that SetNodeInfo
 * uploads. DownloadPiece reads the reply headers itself so that it can return the body as a view
 * instead of a copy.
 */
#include "sync/mirroragent/CourseDataSession.h"

#include <algorithm>
#include <cstring>

#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "serversession/FolderListing.h"

namespace Tamrovel::Sync {

namespace {

void AppendBlock(std::string& blob, std::string_view bytes)
{
    // The length goes first as four bytes, lowest byte first: a 300-byte block (0x12C) starts 2C
    // 01 00 00.
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back(static_cast<char>((length >> shift) & 0xFF));
    blob.append(bytes);
}

// Decodes UTF-8 without validating it. The lead byte chooses how many continuation bytes follow,
// and each continuation byte adds its low six bits. A sequence cut short at the end of the input
// keeps the bits read so far. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::u16string Utf16(std::string_view utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        char32_t code;
        int extra;
        if (c < 0x80) {
            code = c;
            extra = 0;
        } else if ((c >> 5) == 6) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c >> 4) == 14) {
            code = c & 0x0F;
            extra = 2;
        } else {
            code = c & 0x07;
            extra = 3;
        }
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        // Code points above the BMP become a surrogate pair. For U+1F600, 0xF600 >> 10 = 0x3D
        // gives 0xD83D, and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// Entries already read stay in the list when a later line fails.
void AppendEntries(FileList& list, const std::vector<FolderListingEntry>& entries)
{
    for (const auto& read : entries) {
        FileListEntry entry;
        entry.name = read.name;
        // listedName is copied only for names the listing could not decode, so it stays empty for
        // every other entry, as FileListEntry expects.
        if (read.Undecodable())
            entry.listedName = read.listedName;
        entry.isDirectory = read.isDirectory;
        entry.size = read.size;
        entry.time = read.time;
        list.push_back(std::move(entry));
    }
}

std::string WireText(const std::string& utf8, const char* what)
{
    // The error names the field or attribute (`what`) and quotes the whole UTF-8 value.
    if (!FitsCp936(utf8))
        throw CRunException(std::string(what) + " \"" + utf8 + "\" 含有不能使用的字符！");
    return ToCp936(utf8);
}

}  // namespace

std::string MakeNodeInfoBlob(const std::vector<std::pair<std::string, std::string>>& attributes)
{
    std::vector<std::pair<std::u16string, std::string>> sorted;
    // Every value is converted before sorting. The first value CP936 cannot hold throws, and no
    // blob is built.
    for (const auto& [name, value] : attributes)
        sorted.emplace_back(Utf16(name), WireText(value, name.c_str()));
    // Names are ordered by their UTF-16 code units, not their UTF-8 bytes. std::sort is not
    // stable, so two attributes with the same name keep no fixed order between them.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string blob;
    for (const auto& [name, value] : sorted) {
        std::string nameBytes;
        for (char16_t unit : name) {
            // Each UTF-16 unit is written low byte first (UTF-16LE), with no terminator. The
            // block's length prefix is twice the unit count.
            nameBytes.push_back(static_cast<char>(unit & 0xFF));
            nameBytes.push_back(static_cast<char>(unit >> 8));
        }
        AppendBlock(blob, nameBytes);
        AppendBlock(blob, value);
    }
    return blob;
}

CCourseDataSession::CCourseDataSession(const CLoginSession& login, long courseId)
    : CServerSession(login.GetServerUrl()),
      CourseId(courseId),
      SessionId(login.GetSessionId())
{
}

CCourseDataSession::CCourseDataSession(const std::string& serverUrl, long courseId, long sessionId)
    : CServerSession(serverUrl),
      CourseId(courseId),
      SessionId(sessionId)
{
}

std::unique_ptr<CCourseDataSession> CCourseDataSession::Twin() const
{
    // The private constructor gives the twin a fresh CServerSession, and so an HTTP client of its
    // own. Only the URL, the ids and the cancel check are carried over.
    std::unique_ptr<CCourseDataSession> twin(new CCourseDataSession(m_strServerUrl, CourseId, SessionId));
    twin->SetCancelCheck(m_cancelCheck);
    return twin;
}

void CCourseDataSession::BeginFields()
{
    m_httpClient.ClearFields();
    m_httpClient.AddField("CourseId", CourseId);
    m_httpClient.AddField("SessionId", SessionId);
}

// relativePathBytes must already be in wire form (CP936 or listed bytes). The order decides only
// where RootPathType falls relative to SessionId. RelativePath always comes last.
void CCourseDataSession::BeginPlaceFields(long rootPathType, const std::string& relativePathBytes, RootOrder order)
{
    m_httpClient.ClearFields();
    m_httpClient.AddField("CourseId", CourseId);
    if (order == RootOrder::BeforeSession)
        m_httpClient.AddField("RootPathType", rootPathType);
    m_httpClient.AddField("SessionId", SessionId);
    if (order == RootOrder::AfterSession)
        m_httpClient.AddField("RootPathType", rootPathType);
    m_httpClient.AddField("RelativePath", relativePathBytes);
}

std::string CCourseDataSession::Send(const char* page, Net::CHttpClient::RequestType type, std::uint64_t maxReplyBytes)
{
    // maxReplyBytes limits the reply. It defaults to StatusReplyBytes, and only the listing pages
    // pass a larger limit.
    return SendRequest(m_strServerUrl + Page + page, type, maxReplyBytes);
}

std::string CCourseDataSession::GetNodeXml(long nodeId)
{
    if (!Usable())
        return {};
    BeginFields();
    m_httpClient.AddField("NodeId", nodeId);
    // An unusable session returns an empty string, just as an empty reply would.
    return Send("GetNodeXml", Net::CHttpClient::requestPostForm, NodeListReplyBytes);
}

void CCourseDataSession::SetNodeInfo(long nodeId, const std::string& blob)
{
    if (!Usable())
        return;
    BeginFields();
    m_httpClient.AddField("NodeId", nodeId);
    // The blob travels as a multipart file field with an empty file name. Its size is cut to 32
    // bits.
    m_httpClient.AddFileField("NodeInfo", reinterpret_cast<const std::uint8_t*>(blob.data()),
                              static_cast<std::uint32_t>(blob.size()), "");
    Send("SetNodeInfo", Net::CHttpClient::requestPostMultipart);
}

void CCourseDataSession::AppendEmptyNode(long parentId, long nodeId, const std::string& title)
{
    if (!Usable())
        return;
    BeginFields();
    m_httpClient.AddField("ParentId", parentId);
    m_httpClient.AddField("NodeId", nodeId);
    m_httpClient.AddField("Title", WireText(title, "Title"));
    Send("AppendEmptyNode", Net::CHttpClient::requestPostForm);
}

void CCourseDataSession::RefreshId(long oldId, long newId)
{
    if (!Usable())
        return;
    BeginFields();
    m_httpClient.AddField("OldId", oldId);
    m_httpClient.AddField("NewId", newId);
    Send("RefreshId", Net::CHttpClient::requestPostForm);
}

void CCourseDataSession::DeleteNode(long nodeId)
{
    if (!Usable())
        return;
    BeginFields();
    m_httpClient.AddField("NodeId", nodeId);
    Send("DeleteNode", Net::CHttpClient::requestPostForm);
}

void CCourseDataSession::GetFileList(FileList& list, long rootPathType, const std::string& relativePath)
{
    if (!Usable())
        return;
    BeginPlaceFields(rootPathType, WireText(relativePath, "RelativePath"));
    const std::string body = Send("GetFileList", Net::CHttpClient::requestPostForm, ListingReplyBytes);
    // The list is appended to, never cleared, so an empty reply leaves it as it was.
    if (body.empty())
        return;
    std::vector<FolderListingEntry> entries;
    try {
        ParseFolderListing(body, "对不起，无法获取栏目文件列表，请您与系统管理员联系！", entries);
    } catch (...) {
        // A listing that fails partway still adds the entries parsed before the failure, then the
        // exception goes on to the caller.
        AppendEntries(list, entries);
        throw;
    }
    AppendEntries(list, entries);
}

long CCourseDataSession::DownloadFile(long rootPathType, const std::string& relativePath, std::uint8_t* buffer,
                                      long bufferSize, long filePos)
{
    // The buffer must hold bufferSize bytes, since DownloadPiece accepts at most that many. An
    // unusable session returns 0 and leaves the buffer untouched.
    const std::string_view bytes = DownloadPiece(rootPathType, relativePath, bufferSize, filePos);
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<long>(bytes.size());
}

std::string_view CCourseDataSession::DownloadPiece(long rootPathType, const std::string& relativePath, long bufferSize,
                                                   long filePos)
{
    if (!Usable())
        return {};
    BeginPlaceFields(rootPathType, WireText(relativePath, "RelativePath"));
    m_httpClient.AddField("FilePos", filePos);
    m_httpClient.AddField("BufferSize", bufferSize);
    const std::string url = m_strServerUrl + Page + "DownloadFile";
    // Request is called here instead of Send because the body has to stay in the client for the
    // returned view.
    CheckUrlLength(url);
    // The piece itself, or a failure's text: an answer that goes on beyond that is refused as it
    // passes, so that the connections of one download hold no more than their pieces.
    m_httpClient.SetMaxBodyBytes(
        std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(bufferSize, 0L)), StatusReplyBytes));
    Request(url, Net::CHttpClient::requestPostForm);
    const std::string headers = m_httpClient.GetResponseHeaders();
    std::string operation;
    bool successful = false;
    long errorCode = 0;
    long contentLength = -1;
    if (!ParseReplyHeaders(headers, operation, successful, errorCode, &contentLength)) {
        successful = false;
        // Headers that cannot be parsed are treated as a failed reply with a fixed error code.
        errorCode = 128;
    }
    const auto& body = m_httpClient.GetResponseBody();
    if (!successful)
        ThrowReplyError(operation, errorCode == 0 ? 128 : errorCode, body.View());
    // For example, with bufferSize 65536, a Content-Length of 70000 throws, and so does a
    // Content-Length of 1000 with only 800 bytes in the body. A missing header leaves -1 and
    // throws.
    if (contentLength < 0 || contentLength > bufferSize || static_cast<std::size_t>(contentLength) > body.Length())
        throw CRunException("对不起，服务器返回的文件数据不完整，请您稍后重试！");
    // The view points into the client's response body. The next request on this session replaces
    // that body.
    return body.View().substr(0, static_cast<std::size_t>(contentLength));
}

void CCourseDataSession::ApplyUploadFile(long rootPathType, const std::string& relativePath, long fileSize,
                                         long timeLastWrite)
{
    if (!Usable())
        return;
    BeginPlaceFields(rootPathType, WireText(relativePath, "RelativePath"));
    m_httpClient.AddField("FileSize", fileSize);
    m_httpClient.AddField("TimeLastWrite", timeLastWrite);
    Send("ApplyUploadFile", Net::CHttpClient::requestPostForm);
}

void CCourseDataSession::UploadFile(long rootPathType, const std::string& relativePath, const std::uint8_t* bytes,
                                    long count, long filePos, long timeLastWrite)
{
    if (!Usable())
        return;
    BeginPlaceFields(rootPathType, WireText(relativePath, "RelativePath"));
    m_httpClient.AddField("FilePos", filePos);
    // The data is sent as a file field placed between FilePos and BufferSize. count is both the
    // field's length and BufferSize.
    m_httpClient.AddFileField("Data", bytes, static_cast<std::uint32_t>(count), "");
    m_httpClient.AddField("BufferSize", count);
    m_httpClient.AddField("TimeLastWrite", timeLastWrite);
    Send("UploadFile", Net::CHttpClient::requestPostMultipart);
}

void CCourseDataSession::DeleteDirectory(long rootPathType, const std::string& relativePath)
{
    // The UTF-8 path is converted here. DeleteListed itself sends its bytes unchanged.
    DeleteListed(rootPathType, WireText(relativePath, "RelativePath"), true);
}

void CCourseDataSession::DeleteFile(long rootPathType, const std::string& relativePath)
{
    DeleteListed(rootPathType, WireText(relativePath, "RelativePath"), false);
}

void CCourseDataSession::DeleteListed(long rootPathType, const std::string& relativePathBytes, bool directory)
{
    if (!Usable())
        return;
    // Only the directory page gets RootPathType before SessionId.
    BeginPlaceFields(rootPathType, relativePathBytes, directory ? RootOrder::BeforeSession : RootOrder::AfterSession);
    Send(directory ? "DeleteDirectory" : "DeleteFile", Net::CHttpClient::requestPostForm);
}

}  // namespace Tamrovel::Sync
