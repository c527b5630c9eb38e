/*
 * Talks to the course server's CourseMgr pages: it builds GET addresses, sends them through
 * m_HttpClient, and parses the line-based replies. Password and course-key requests each take a
 * tick and a random value. The password or course digest is enciphered with server values loaded
 * lazily from the settings file. The reply's proof is then compared with ExpectedProof for the
 * same pair, and the reply is believed only when they match. SetServerURL has to come before any
 * request, since PageUrl prefixes m_strServerURL; SetSettingsFile drops the cached values so that
 * the next use reloads them.
 */
#include "coursestore/CourseMgrClient.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseServerReply.h"
#include "foundation/Exception.h"
#include "foundation/MD5Digest.h"
#include "foundation/RequestCipher.h"
#include "foundation/ServerValues.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/UrlEncoding.h"

#include <cstdlib>
#include <ctime>

using namespace Tamrovel;

namespace {

constexpr const char* CourseListFailure = "对不起，无法获取课程列表，请您与系统管理员联系！";
constexpr const char* CourseReplyFailure = "对不起，无法获取课程信息，请您与系统管理员联系！";

// A name as the project file and the database may take it: UTF-8, without line breaks.
std::string ServerName(std::string_view cp936)
{
    // Server texts arrive in CP936; after conversion to UTF-8, CR and LF are removed so a name
    // cannot split a line of the file that stores it.
    std::string name = FromCp936(cp936);
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
    return name;
}

// The letters, digits, "+", "-" and "." before "://", when the address starts with a scheme.
std::string_view SchemeOf(std::string_view url)
{
    const auto colon = url.find("://");
    // A colon at 0, as in "://host", means an empty scheme and counts as no scheme.
    if (colon == std::string_view::npos || colon == 0)
        return {};
    for (char c : url.substr(0, colon)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.';
        if (!ok)
            return {};
    }
    return url.substr(0, colon);
}

}  // namespace

CCourseMgrClient::CCourseMgrClient() = default;

CCourseMgrClient::~CCourseMgrClient() = default;

void CCourseMgrClient::SetSettingsFile(std::filesystem::path appInfoIni)
{
    m_settingsFile = std::move(appInfoIni);
    m_values.reset();
}

void CCourseMgrClient::LoadValues() const
{
    // The cache is loaded once and filled in const methods, so LoadValues can run from
    // EncipherDigest and ExpectedProof.
    if (m_values)
        return;
    // An empty settings path falls back to the application's own ini file.
    const std::filesystem::path file = m_settingsFile.empty() ? CAppInfo::GetInstance().GetIniPath() : m_settingsFile;
    m_strProofText = LoadProofText(file);
    m_values = LoadServerValues(file);
}

std::string CCourseMgrClient::EncipherDigest(const std::string& md5Hex, unsigned tick, unsigned random) const
{
    LoadValues();
    return EncryptRequestValue(md5Hex, tick, random, *m_values);
}

std::string CCourseMgrClient::ExpectedProof(unsigned tick, unsigned random) const
{
    LoadValues();
    return MakeServerProof(tick, random, m_strProofText);
}

void CCourseMgrClient::SetServerURL(std::string_view url)
{
    std::string base(url);
    const std::string_view scheme = SchemeOf(url);
    if (scheme.empty())
        base = "http://" + base;
    else if (!EqualsNoCase(scheme, "http"))
        throw CRunException("服务器地址“" + std::string(url) + "”不是以“http://”开头的地址，请您重新设置服务器地址。");
    else if (!base.starts_with("http://"))
        base = "http://" + base.substr(scheme.size() + 3);
    if (!base.ends_with('/'))
        base += '/';
    m_strServerURL = std::move(base);
}

std::string CCourseMgrClient::PageUrl(const char* command) const
{
    return m_strServerURL + "ISAPI/CourseMgr.dll?" + command + "?";
}

std::string CCourseMgrClient::SendRequest(const std::string& url)
{
    m_HttpClient.Request(url.c_str(), Net::CHttpClient::requestGet, UserAgent);
    const CourseServerReply reply = CourseServerReply::Parse(m_HttpClient.GetResponseHeaders(),
                                                             m_HttpClient.GetResponseText());
    // A failed reply throws here, so callers see only the body of a reply that passed.
    reply.ThrowIfFailed();
    return reply.Body;
}

std::vector<CourseInfo> CCourseMgrClient::GetCourseList(long province, std::string_view schoolName)
{
    // The school name is escaped so that no setting can add parameters of its own.
    const std::string url = PageUrl("GetCourseList") + FormatText("Province=%ld&SchoolName=", province) +
                            EncodeQueryValue(ToCp936(schoolName));
    return ParseCourseList(SendRequest(url));
}

std::vector<CourseInfo> CCourseMgrClient::ParseCourseList(std::string_view body)
{
    std::vector<CourseInfo> courses;
    for (const std::string& line : SplitLines(body)) {
        const auto fields = CourseServerReply::Fields(line);
        // One line with fewer than three fields fails the whole list; extra fields are ignored.
        if (fields.size() < 3)
            throw CRunException(CourseListFailure);
        CourseInfo course;
        // LeadingLong takes the number at the start of the field.
        course.Id = LeadingLong(fields[0]);
        course.Name = ServerName(fields[1]);
        course.TeacherName = ServerName(fields[2]);
        courses.push_back(std::move(course));
    }
    return courses;
}

bool CCourseMgrClient::CheckPassword(CourseInfo& course, std::string_view password, int* flags)
{
    // The same tick and random go into the enciphered request and into the proof check; a
    // different pair would make every reply look unproven.
    const unsigned tick = TakeTickCount();
    const unsigned random = TakeRandomValue();
    const std::string url = PageUrl("CheckPassword") + FormatText("CourseId=%ld&Password=", course.Id) +
                            EncipherPassword(password, tick, random);
    return ParseCourseReply(course, flags, SendRequest(url), tick, random);
}

bool CCourseMgrClient::EditPassword(CourseInfo& course, std::string_view oldPassword, std::string_view newPassword)
{
    const unsigned tick = TakeTickCount();
    const unsigned random = TakeRandomValue();
    std::string newDigest;
    try {
        // The new password travels as the MD5 hex of its CP936 bytes after "&New="; only the old
        // password goes through EncipherPassword.
        newDigest = MakeMD5Hex(ToCp936(newPassword));
    } catch (const CRunException&) {
        throw CRunException("新密码含有不能使用的字符，请您重新输入。");
    }
    const std::string url = PageUrl("EditPassword") + FormatText("CourseId=%ld&Password=", course.Id) +
                            EncipherPassword(oldPassword, tick, random) + "&New=" + newDigest;
    return ParseCourseReply(course, nullptr, SendRequest(url), tick, random);
}

bool CCourseMgrClient::CheckCourseInfo(CourseInfo& course, int type, long count, long changed, double size)
{
    const unsigned tick = TakeTickCount();
    const unsigned random = TakeRandomValue();
    // %f writes the size with six decimals.
    const std::string url = PageUrl("CheckCourseInfo") +
                            FormatText("CourseId=%ld&Type=%d&Count=%ld&Changed=%ld&Size=%f", course.Id, type, count,
                                       changed, size) +
                            "&Key=" + EncipherDigest(MakeCourseDigest(course), tick, random);
    const std::string body = SendRequest(url);
    // Only a body of exactly the 32-character expected proof counts as a yes; anything else
    // returns false without throwing.
    return body.size() == 32 && body == ExpectedProof(tick, random);
}

bool CCourseMgrClient::ParseCourseReply(CourseInfo& course, int* flags, std::string_view body, unsigned tick,
                                        unsigned random)
{
    // An empty body returns false, while a malformed body throws.
    if (body.empty())
        return false;
    const auto lines = SplitLines(body);
    if (lines.size() < 2)
        throw CRunException(CourseReplyFailure);
    const auto names = CourseServerReply::Fields(lines[1]);
    if (names.size() < 2)
        throw CRunException(CourseReplyFailure);
    if (flags)
        *flags = lines.size() > 2 ? static_cast<int>(LeadingLong(lines[2])) : 0;
    if (lines[0] != ExpectedProof(tick, random))
        return false;
    // Names from an unproven reply could come from anyone between us and the server.
    course.Name = ServerName(names[0]);
    course.TeacherName = ServerName(names[1]);
    return true;
}

std::string CCourseMgrClient::MakeCourseDigest(const CourseInfo& course)
{
    // The digest covers the CP936 name, the reply field separator, and the CP936 teacher name, in
    // that order.
    return MD5HexOfBytes(ToCp936(course.Name) + CourseServerReply::FieldSeparator + ToCp936(course.TeacherName));
}

unsigned CCourseMgrClient::TakeTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds of the monotonic clock kept to 32 bits, so the value wraps about every 49.7
    // days.
    return static_cast<unsigned>(static_cast<unsigned long long>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

unsigned CCourseMgrClient::TakeRandomValue()
{
    // Keeps the low 15 bits, giving 0 to 32767.
    return static_cast<unsigned>(std::rand()) & 0x7FFFu;
}

std::string CCourseMgrClient::EncipherPassword(std::string_view password, unsigned tick, unsigned random) const
{
    std::string digest;
    try {
        // A character that cannot be converted to CP936 makes the conversion throw CRunException.
        digest = MakeMD5Hex(ToCp936(password));
    } catch (const CRunException&) {
        // The conversion's own text would name the password.
        throw CRunException("密码含有不能使用的字符，请您重新输入。");
    }
    return EncipherDigest(digest, tick, random);
}
