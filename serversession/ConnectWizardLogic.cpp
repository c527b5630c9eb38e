/*
 * Checks and runs the connect wizard's log-in page and builds the course page's list, search and
 * detail text, with no windows involved. DoLogin hands the fields, with the school name given at
 * construction, to the fetcher; on success the courses land in m_courses for the caller to pass to
 * CCoursePageLogic::SetCourses. The default fetcher is FetchUserCourses, and SetFetcher can
 * replace it. ListItems, FindByPrefix and CourseDetails only read the stored list, and their
 * indexes are positions in the server's order.
 */
#include "serversession/ConnectWizardLogic.h"

#include "serversession/LoginSession.h"

#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/ThreadTask.h"

#include <algorithm>

// The cancel check looks the job up when the fetcher runs. When Current() gives null, the check
// always answers false and the request runs to its end.
CLoginPageLogic::CLoginPageLogic(std::string schoolName)
    : m_strSchoolName(std::move(schoolName)),
      m_fetcher([](const std::string& server, const std::string& school, const std::string& userName,
                   const std::string& password) {
          // On a job's worker the job's cancel (the wizard's Cancel) ends a request under way.
          const Tamrovel::CThreadTask* job = Tamrovel::CThreadTask::Current();
          return FetchUserCourses(server, school, userName, password,
                                  [job] { return job != nullptr && job->IsCancelled(); });
      })
{
}

std::optional<std::pair<CLoginPageLogic::Field, std::string>>
CLoginPageLogic::CheckFields(const std::string& server, const std::string& userName, const std::string& password)
{
    if (server.empty())
        return std::make_pair(FieldServer, std::string("请您输入服务器地址！"));
    if (userName.empty())
        return std::make_pair(FieldUserName, std::string("请您输入用户名！"));
    if (password.empty())
        return std::make_pair(FieldPassword, std::string("请你输入密码！"));
    return std::nullopt;
}

bool CLoginPageLogic::DoLogin(const std::string& server, const std::string& userName, const std::string& password,
                              std::string& error)
{
    try {
        // m_courses is assigned only after the fetcher returns, so a failed attempt leaves the
        // previous list in place. Any std::exception becomes the error text.
        m_courses = m_fetcher(server, m_strSchoolName, userName, password);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void CCoursePageLogic::SetCourses(std::vector<CourseRecord> courses)
{
    m_courses = std::move(courses);
}

std::vector<std::pair<std::string, int>> CCoursePageLogic::ListItems() const
{
    std::vector<std::pair<std::string, int>> items;
    for (size_t i = 0; i < m_courses.size(); ++i)
        items.emplace_back(m_courses[i].Name, static_cast<int>(i));
    // The compare is byte-wise and the sort is stable, so equal names keep the server's order:
    // "B","A","B" at 0,1,2 give (A,1),(B,0),(B,2).
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return items;
}

int CCoursePageLogic::FindByPrefix(const std::string& text) const
{
    // An empty text matches every name, so it gives 0 whenever the list is not empty.
    for (size_t i = 0; i < m_courses.size(); ++i) {
        if (m_courses[i].Name.starts_with(text))
            return static_cast<int>(i);
    }
    return -1;
}

std::string CCoursePageLogic::CourseDetails(const CourseRecord& course)
{
    // %03ld pads short numbers only: 7 shows as "007", 1234 stays "1234".
    return Tamrovel::FormatText("课程编号:%03ld\r\n课程名称:%s\r\n教师名称:%s", course.Id, course.Name.c_str(),
                                course.TeacherName.c_str());
}
