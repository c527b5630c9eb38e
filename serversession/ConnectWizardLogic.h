#pragma once
// The connect wizard's pages without their windows: the login page's field checks and log-in
// (a whole session for the school, closed again also when the log-in fails), and the course
// page's list (sorted names carrying indexes into the server's order), search and details.

#include "serversession/CourseRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CLoginPageLogic {
public:
    enum Field { FieldServer = 0, FieldUserName = 1, FieldPassword = 2 };
    static constexpr const char* NoCoursesText = "对不起，服务器暂无课程！";
    static constexpr const char* StatusText = "正在验证用户名和密码...";

    // Logs in and returns the user's courses; throws CRunException with the text to show.
    using Fetcher = std::function<std::vector<CourseRecord>(const std::string& server, const std::string& school,
                                                            const std::string& userName, const std::string& password)>;

    // The school sessions are opened for (the settings' SchoolName).
    explicit CLoginPageLogic(std::string schoolName);

    // The first empty field and its message, in the order server, user name, password.
    static std::optional<std::pair<Field, std::string>>
    CheckFields(const std::string& server, const std::string& userName, const std::string& password);
    // One attempt: true with the course list in m_courses, else false with the text to show.
    bool DoLogin(const std::string& server, const std::string& userName, const std::string& password, std::string& error);
    void SetFetcher(Fetcher fetcher) { m_fetcher = std::move(fetcher); }

    std::vector<CourseRecord> m_courses;

private:
    std::string m_strSchoolName;
    Fetcher m_fetcher;
};

class CCoursePageLogic {
public:
    static constexpr const char* NoSelectionText = "请您先选择课程!";

    void SetCourses(std::vector<CourseRecord> courses);
    const std::vector<CourseRecord>& Courses() const { return m_courses; }
    // The list box items: names sorted as the list sorts them, each with its index in the
    // server's order.
    std::vector<std::pair<std::string, int>> ListItems() const;
    // The first course, in the server's order, whose name begins with the text (byte-wise); -1.
    int FindByPrefix(const std::string& text) const;
    // "课程编号:%03d\r\n课程名称:%s\r\n教师名称:%s".
    static std::string CourseDetails(const CourseRecord& course);

private:
    std::vector<CourseRecord> m_courses;
};
