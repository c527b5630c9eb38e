#pragma once
// The client of the course server's CourseMgr.dll pages for one course site: a course session
// (GetCourseSessionId), then with the course id and session number the folder requests. Failed
// replies throw the texts of the course-site error table; transport failures come from
// CHttpClient unchanged. One object serves one thread: other threads take a copy.
//
// Relative paths are the server's form: "\" separators, a leading "\", "" for the top folder
// (UTF-8 here, sent as CP936).

#include "coursestore/CourseInfo.h"
#include "serversession/ServerSession.h"
#include "sync/coursemirror/MirrorFileEntry.h"

#include <string>
#include <string_view>
#include <vector>

class CCourseMgrSession : public CServerSession {
public:
    explicit CCourseMgrSession(std::string_view serverUrl);
    // A session of its own (fresh HTTP client) with the other's address and numbers.
    CCourseMgrSession(const CCourseMgrSession& other);
    ~CCourseMgrSession() override;

    long GetCourseId() const { return m_nCourseId; }
    long GetSessionId() const { return m_nSessionId; }

    // Asks for the course session; sets both numbers on success. CRunException "对不起，无法
    // 连接课程，请您与系统管理员联系！" when the reply names no session number.
    void GetCourseSessionId(const CourseInfo& course);
    // The file requests send nothing (and leave entries as they are) without a session.
    void GetDirectoryInfo(std::vector<MirrorFileEntry>& entries, const std::string& relativePath);
    void ApplyUploadFile(const std::string& relativePath, long fileSize, long lastWriteTime);
    void UploadFile(const void* data, long size, const std::string& relativePath, long filePos, long timeLastWrite);
    void DeleteDirectory(const std::string& relativePath);
    void DeleteFile(const std::string& relativePath);
    // DeleteDirectory or DeleteFile with the RelativePath's bytes as they travel (CP936): for a
    // name the server listed that is no CP936 text, sent back as the server listed it.
    void DeleteListed(const std::string& relativePathBytes, bool directory);

    // The request with the course-site error table in place of the login table.
    std::string SendRequest(const std::string& url, Tamrovel::Net::CHttpClient::RequestType type,
                            std::uint64_t maxReplyBytes = StatusReplyBytes);
    // Throws the CServerReplyException of the course-site table; returns only for code 0.
    static void ThrowReplyError(std::string_view operation, long errorCode, std::string_view body);
    static std::string ErrorText(long errorCode, std::string_view body);
    // The entries of a listing body (CP936 lines of name, folder flag, size and time joined by
    // BEL). CRunException "对不起，无法获取栏目件列表，请您与系统管理员联系！" when malformed.
    static std::vector<MirrorFileEntry> ParseDirectoryListing(std::string_view body);

private:
    bool HasSession() const { return m_nCourseId > 0 && m_nSessionId > 0; }
    std::string PageUrl(const char* command) const;
    // Clears the form and adds CourseId, SessionId and RelativePath.
    void StartForm(const std::string& relativePath);
    void StartListedForm(const std::string& relativePathBytes);

    long m_nCourseId = -1;
    long m_nSessionId = -1;
};
