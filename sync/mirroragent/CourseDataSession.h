#pragma once
// The client of the course server's BookDataMgr.dll pages for one course: the node list, node
// creation, renumbering and deletion, node attributes, and node files piece by piece. Texts and
// paths are UTF-8 here and CP936 on the wire.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serversession/LoginSession.h"
#include "sync/mirroragent/FileList.h"

namespace Tamrovel::Sync {

// Root folders a RelativePath is taken from.
enum RootPathType : long { RootData = 1, RootCourseware = 2 };

// The NodeInfo blob of SetNodeInfo: each attribute as a UTF-16LE name block and a CP936 value
// block (32-bit little-endian byte count first), names in ascending UTF-16 order. A value CP936
// cannot hold throws CRunException naming the attribute.
std::string MakeNodeInfoBlob(const std::vector<std::pair<std::string, std::string>>& attributes);

class CCourseDataSession : public CServerSession {
public:
    static constexpr const char* Page = "ISAPI/BookDataMgr.dll?";
    // Files of this size or more do not fit the 31-bit sizes of the wire.
    static constexpr std::uint64_t MaxFileSize = 0x7FFFFFFF;

    CCourseDataSession(const CLoginSession& login, long courseId);
    // A session of the same course and login with an HTTP client of its own (and the same cancel
    // check), for another thread.
    std::unique_ptr<CCourseDataSession> Twin() const;

    long CourseId;
    long SessionId;

    std::string GetNodeXml(long nodeId);
    void SetNodeInfo(long nodeId, const std::string& blob);
    void AppendEmptyNode(long parentId, long nodeId, const std::string& title);
    void RefreshId(long oldId, long newId);
    void DeleteNode(long nodeId);
    void GetFileList(FileList& list, long rootPathType, const std::string& relativePath);
    // Copies the reply's bytes into the buffer and returns their count. A reply that declares no
    // Content-Length, more than the buffer holds, or more than its body carries throws.
    long DownloadFile(long rootPathType, const std::string& relativePath, std::uint8_t* buffer, long bufferSize,
                      long filePos);
    // The same bytes without the copy: a view of the reply, valid until this session's next request.
    std::string_view DownloadPiece(long rootPathType, const std::string& relativePath, long bufferSize, long filePos);
    void ApplyUploadFile(long rootPathType, const std::string& relativePath, long fileSize, long timeLastWrite);
    void UploadFile(long rootPathType, const std::string& relativePath, const std::uint8_t* bytes, long count,
                    long filePos, long timeLastWrite);
    void DeleteDirectory(long rootPathType, const std::string& relativePath);
    void DeleteFile(long rootPathType, const std::string& relativePath);
    // DeleteDirectory or DeleteFile with the RelativePath's bytes as they travel (CP936): for a
    // name the server listed that is no CP936 text, sent back as the server listed it.
    void DeleteListed(long rootPathType, const std::string& relativePathBytes, bool directory);

    // The fields of the last request, for tests of the request bodies.
    const Net::CHttpClient& Client() const { return m_httpClient; }

private:
    CCourseDataSession(const std::string& serverUrl, long courseId, long sessionId);
    bool Usable() const { return CourseId > 0 && SessionId > 0; }
    void BeginFields();
    // BeginFields with a place on the server after it: the root and the relative path's bytes as
    // they travel. DeleteDirectory's page alone reads the root before the session.
    enum class RootOrder { AfterSession, BeforeSession };
    void BeginPlaceFields(long rootPathType, const std::string& relativePathBytes,
                          RootOrder order = RootOrder::AfterSession);
    std::string Send(const char* page, Net::CHttpClient::RequestType type,
                     std::uint64_t maxReplyBytes = StatusReplyBytes);
};

}  // namespace Tamrovel::Sync
