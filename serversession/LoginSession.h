#pragma once
// The Login.dll session of the course server: a session opened for a school (its number and a
// challenge come back), a log-in with the password digest mixed with that challenge, which
// returns the user's courses, and the close. MirrorAgent also refreshes the session and enters
// a course. Every call blocks the calling thread; one thread at a time per object.

#include "serversession/CourseRecord.h"
#include "serversession/ServerSession.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CLoginSession : public CServerSession {
public:
    static constexpr const char* Page = "ISAPI/Login.dll";

    explicit CLoginSession(std::string_view serverUrl);
    ~CLoginSession() override;

    // Opens a session for the school (UTF-8); returns the session number.
    long OpenSession(std::string_view schoolName);
    // userName in UTF-8; passwordDigest the 32 lower-case hex digits of the MD5 of the CP936
    // password (MakePasswordDigest). Returns the user's courses in the reply's order.
    std::vector<CourseRecord> Login(std::string_view userName, std::string_view passwordDigest);
    // Closes an open session; nothing is sent for one never opened or already closed.
    void CloseSession();
    // Keeps an open session alive (nothing without one).
    void RefreshSession();
    // Asks the server to open the course for this session (nothing without one).
    void EnterCourse(long courseId);

    long GetSessionId() const { return m_nSessionId; }
    long GetChallenge() const { return m_nChallenge; }
    const std::string& GetSchoolName() const { return m_strSchoolName; }

    // The digest a password travels as: hex MD5 of its CP936 bytes. CRunException (not naming
    // the password) when CP936 cannot hold it.
    static std::string MakePasswordDigest(std::string_view password);
    // The Login digest: hex MD5 of passwordDigest, the challenge in decimal and the CP936 school name.
    static std::string MakeLoginDigest(std::string_view passwordDigest, long challenge, std::string_view schoolName);
    // The courses of a Login body; CRunException "对不起，无法获取课程列表，请您与系统管理员联系！"
    // for a line of fewer than four fields.
    static std::vector<CourseRecord> ParseCourseList(std::string_view body);

private:
    std::string PageUrl(const char* command) const;

    long m_nSessionId = -1;
    long m_nChallenge = -1;
    std::string m_strSchoolName;
};

// Closes the session when it goes out of scope, also after a failed log-in; a failing close is
// not reported (the server ends the session by itself in time).
class CLoginSessionCloser {
public:
    explicit CLoginSessionCloser(CLoginSession& session) : m_session(session) {}
    ~CLoginSessionCloser();
    CLoginSessionCloser(const CLoginSessionCloser&) = delete;
    CLoginSessionCloser& operator=(const CLoginSessionCloser&) = delete;

private:
    CLoginSession& m_session;
};

// One whole log-in as the connect wizard makes it: a session for the school, the log-in with the
// password's digest, and the close, which also runs when the log-in fails. Returns the courses.
// A request under way ends at once when `cancelled` says so (CHttpClient::SetCancelCheck).
std::vector<CourseRecord> FetchUserCourses(std::string_view serverUrl, std::string_view schoolName,
                                           std::string_view userName, std::string_view password,
                                           std::function<bool()> cancelled = {});
