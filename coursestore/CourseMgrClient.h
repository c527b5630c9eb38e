#pragma once
// Client of the course server's CourseMgr.dll course pages: a school's course list, the check and
// change of a course password, and the course check an open course sends. Callers build one on
// the stack for each request and give it the server address from the settings.
//
// Passwords never travel in clear: the client sends the enciphered MD5 of a password with a tick
// count and a random number, and the server proves in its reply that it read both numbers back.
// Names the server sends are taken only when that proof matched.

#include "coursestore/CourseInfo.h"
#include "foundation/HttpClient.h"
#include "foundation/ServerValues.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCourseMgrClient {
public:
    static constexpr const char* UserAgent = "TamrovelAgent";
    // Bit of the course flags: the course still has its initial password.
    static constexpr int FlagInitialPassword = 0x10;

    // Course check types.
    static constexpr int CheckAtOpen = 264;
    static constexpr int CheckPeriodic = 8;
    static constexpr int CheckAtClose = 520;

    CCourseMgrClient();
    virtual ~CCourseMgrClient();
    CCourseMgrClient(const CCourseMgrClient&) = delete;
    CCourseMgrClient& operator=(const CCourseMgrClient&) = delete;

    // Keeps the address as base: "http://" put in front when it names no scheme, "/" appended
    // when missing. An address of another scheme is refused with a CRunException.
    void SetServerURL(std::string_view url);
    const std::string& GetServerURL() const { return m_strServerURL; }
    // The settings file whose [ServerValues] the requests use (AppInfo.ini of the running
    // program when none is given). Read at the first request that needs it.
    void SetSettingsFile(std::filesystem::path appInfoIni);
    // A request under way ends at once when the check says so (CHttpClient::SetCancelCheck).
    void SetCancelCheck(std::function<bool()> check) { m_HttpClient.SetCancelCheck(std::move(check)); }

    // The courses of a school, in the server's order. CRunException "对不起，无法获取课程列表，
    // 请您与系统管理员联系！" for a malformed line; reply failures as SendRequest throws them.
    std::vector<CourseInfo> GetCourseList(long province, std::string_view schoolName);
    // True when the server accepted the password; then the course takes the server's names and
    // flags (when given) the course flags.
    bool CheckPassword(CourseInfo& course, std::string_view password, int* flags);
    // True when the server changed the password; the course takes the server's names.
    bool EditPassword(CourseInfo& course, std::string_view oldPassword, std::string_view newPassword);
    // True when the server accepted the course as it stands (check type and statistics; -1 and
    // -1.0 mean not given).
    bool CheckCourseInfo(CourseInfo& course, int type, long count, long changed, double size);

    // Fetches the URL and applies the reply convention; returns the body (CP936). Network and HTTP
    // failures throw CHttpClientException; server-reported failures CRunException with the user's
    // text, or CInvalidLogException.
    std::string SendRequest(const std::string& url);
    // The courses of a course-list body, one per line (Id, name, teacher).
    static std::vector<CourseInfo> ParseCourseList(std::string_view body);
    // Reads a course reply (proof, names, optional flags) for the request made with tick and
    // random. False for an empty body or a proof that does not match (the course keeps its
    // names); CRunException "对不起，无法获取课程信息，请您与系统管理员联系！" when malformed.
    bool ParseCourseReply(CourseInfo& course, int* flags, std::string_view body, unsigned tick, unsigned random);

    // The digest the CheckCourseInfo request carries enciphered: the MD5 of the CP936 course
    // name and teacher name joined by BEL, so that the server can tell whether they still hold.
    static std::string MakeCourseDigest(const CourseInfo& course);

protected:
    // The request's tick count and random number; tests may fix them.
    virtual unsigned TakeTickCount();
    virtual unsigned TakeRandomValue();

private:
    std::string EncipherDigest(const std::string& md5Hex, unsigned tick, unsigned random) const;
    std::string EncipherPassword(std::string_view password, unsigned tick, unsigned random) const;
    std::string ExpectedProof(unsigned tick, unsigned random) const;
    std::string PageUrl(const char* command) const;
    void LoadValues() const;

    std::string m_strServerURL;
    std::filesystem::path m_settingsFile;
    mutable std::optional<Tamrovel::ServerValues> m_values;
    mutable std::string m_strProofText;
    Tamrovel::Net::CHttpClient m_HttpClient;
};
