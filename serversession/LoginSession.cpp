/*
 * Drives the Login.dll page through CServerSession::SendRequest. Each address is the base address,
 * the page, "?command?" and the parameters. OpenSession must come first: it stores the school
 * name, the session number and the challenge, and Login reads all three to build its digest.
 * CloseSession, RefreshSession and EnterCourse send only while the number is positive.
 * FetchUserCourses runs the whole sequence and uses a CLoginSessionCloser so the close also runs
 * when the log-in throws.
 */
#include "serversession/LoginSession.h"

#include "coursestore/CourseServerReply.h"
#include "foundation/Exception.h"
#include "foundation/MD5Digest.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

using namespace Tamrovel;

namespace {

constexpr const char* OpenFailure = "对不起，无法申请连接服务器，请您与系统管理员联系！";
constexpr const char* CourseListFailure = "对不起，无法获取课程列表，请您与系统管理员联系！";

// A name from the server as the program keeps it: UTF-8, without line breaks.
std::string ServerText(std::string_view cp936)
{
    std::string text = FromCp936(cp936);
    // Line breaks are removed after the CP936 conversion, so a name never spans list or detail
    // lines.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

}  // namespace

CLoginSession::CLoginSession(std::string_view serverUrl) : CServerSession(serverUrl) {}

CLoginSession::~CLoginSession() = default;

std::string CLoginSession::PageUrl(const char* command) const
{
    return m_strServerUrl + Page + "?" + command + "?";
}

long CLoginSession::OpenSession(std::string_view schoolName)
{
    const std::string url = PageUrl("OpenSession") + "SchoolName=" + QueryValue(schoolName, "学校名称");
    // The name is stored before the request, so it is set even when the open fails.
    m_strSchoolName = schoolName;
    const auto lines = SplitLines(SendRequest(url));
    if (lines.size() < 2)
        throw CRunException(OpenFailure);
    m_nSessionId = LeadingLong(lines[0]);
    m_nChallenge = LeadingLong(lines[1]);
    return m_nSessionId;
}

std::string CLoginSession::MakePasswordDigest(std::string_view password)
{
    if (!FitsCp936(password))
        throw CRunException("密码含有不能使用的字符，请您重新输入。");
    return MD5HexOfBytes(ToCp936(password));
}

std::string CLoginSession::MakeLoginDigest(std::string_view passwordDigest, long challenge, std::string_view schoolName)
{
    // With challenge 42 the hashed bytes are the 32 hex digits, then "42", then the CP936 school
    // name.
    return MD5HexOfBytes(std::string(passwordDigest) + FormatText("%ld", challenge) + ToCp936(schoolName));
}

std::vector<CourseRecord> CLoginSession::Login(std::string_view userName, std::string_view passwordDigest)
{
    // Without an earlier OpenSession both fields keep their initial -1, and that is what gets
    // sent.
    const std::string url = PageUrl("Login") + FormatText("SessionId=%ld", m_nSessionId) +
                            "&UserName=" + QueryValue(userName, "用户名") +
                            "&MD5Password=" + MakeLoginDigest(passwordDigest, m_nChallenge, m_strSchoolName);
    return ParseCourseList(SendRequest(url, Net::CHttpClient::requestGet, ListingReplyBytes));
}

std::vector<CourseRecord> CLoginSession::ParseCourseList(std::string_view body)
{
    std::vector<CourseRecord> courses;
    for (const std::string& line : SplitLines(body)) {
        const auto fields = CourseServerReply::Fields(line);
        // One short line fails the whole list; no partial list is returned.
        if (fields.size() < 4)
            throw CRunException(CourseListFailure);
        courses.push_back({LeadingLong(fields[0]), ServerText(fields[1]), ServerText(fields[2]), ServerText(fields[3])});
    }
    return courses;
}

void CLoginSession::CloseSession()
{
    // The check covers both the initial -1 and 0 after a close.
    if (m_nSessionId <= 0)
        return;
    SendRequest(PageUrl("CloseSession") + FormatText("SessionId=%ld", m_nSessionId));
    // The number is cleared only after the request succeeds, so a failed close is sent again by a
    // later call.
    m_nSessionId = 0;
}

void CLoginSession::RefreshSession()
{
    if (m_nSessionId > 0)
        SendRequest(PageUrl("RefreshSession") + FormatText("SessionId=%ld", m_nSessionId));
}

void CLoginSession::EnterCourse(long courseId)
{
    if (m_nSessionId > 0)
        SendRequest(PageUrl("EnterCourse") + FormatText("SessionId=%ld&CourseId=%ld", m_nSessionId, courseId));
}

CLoginSessionCloser::~CLoginSessionCloser()
{
    try {
        // Errors are swallowed because this runs during stack unwinding when the log-in throws.
        m_session.CloseSession();
    } catch (const std::exception&) {
    }
}

std::vector<CourseRecord> FetchUserCourses(std::string_view serverUrl, std::string_view schoolName,
                                           std::string_view userName, std::string_view password,
                                           std::function<bool()> cancelled)
{
    // The digest is made before any session opens, so a password CP936 cannot hold sends no
    // request at all.
    const std::string digest = CLoginSession::MakePasswordDigest(password);
    CLoginSession session(serverUrl);
    if (cancelled)
        session.SetCancelCheck(std::move(cancelled));
    // The closer exists before OpenSession. If the open fails before a number is stored, the id is
    // still -1 and the close sends nothing.
    CLoginSessionCloser closer(session);
    session.OpenSession(schoolName);
    return session.Login(userName, digest);
}
