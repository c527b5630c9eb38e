#include "coursestore/CourseProjectFile.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/TextFile.h"

#include <system_error>

using namespace Tamrovel;

namespace {

// Keys are written into a scratch copy beside the file, which replaces the file when all are in.
class CScratchCopy {
public:
    explicit CScratchCopy(const std::filesystem::path& target)
        : m_path(target.parent_path() / ("." + target.filename().string() + ".writing"))
    {
        std::error_code error;
        std::filesystem::remove(m_path, error);
        if (std::filesystem::exists(target, error)) {
            std::filesystem::copy_file(target, m_path, error);
            if (error)
                throw File::CFileException(error, "无法写入文件 %s ！", target.c_str());
        }
    }
    ~CScratchCopy()
    {
        std::error_code error;
        std::filesystem::remove(m_path, error);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

bool IsReadOnly(const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) &&
           (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// The setters of texts refuse an empty one.
bool SetText(std::string& member, const std::string& value)
{
    if (value.empty())
        return false;
    member = value;
    return true;
}

}  // namespace

bool CCourseProjectFile::SetFileName(const std::filesystem::path& path)
{
    if (path.empty())
        return false;
    m_fileName = path;
    return true;
}

bool CCourseProjectFile::SetCourseInfo(const CourseInfo& info)
{
    if (!IsValidCourseInfo(info))
        return false;
    m_CourseInfo = info;
    return true;
}

bool CCourseProjectFile::SetTemplateName(const std::string& name)
{
    return SetText(m_strTemplateName, name);
}

bool CCourseProjectFile::SetSynchroServer(const std::string& server)
{
    return SetText(m_strSynchroServer, server);
}

bool CCourseProjectFile::SetSynchroUserName(const std::string& userName)
{
    return SetText(m_strSynchroUserName, userName);
}

bool CCourseProjectFile::SetLastDir(const std::string& folder)
{
    return SetText(m_strLastDir, folder);
}

bool CCourseProjectFile::Read()
{
    m_CourseInfo = CourseInfo();
    try {
        const CIniFile ini(m_fileName);
        m_CourseInfo.Id = ini.GetIniInt("Course", "Id", 0);
        m_CourseInfo.Name = ini.GetIniValue("Course", "Name", "");
        m_CourseInfo.TeacherName = ini.GetIniValue("Course", "TeacherName", "");
        m_strTemplateName = ini.GetIniValue("Template", "Name", "");
        m_strSynchroServer = ini.GetIniValue("TvkSynchro", "Server", "");
        m_strSynchroUserName = ini.GetIniValue("TvkSynchro", "UserName", "");
        m_strLastDir = ini.GetIniValue("Compile", "LastDir", "");
        m_strLastError.clear();
        return IsValidCourseInfo(m_CourseInfo);
    } catch (const std::exception& e) {
        m_strLastError = e.what();
        return false;
    }
}

bool CCourseProjectFile::Write()
{
    try {
        if (m_fileName.empty())
            throw CRunException("没有指定课程文件。");
        if (!IsValidCourseInfo(m_CourseInfo))
            throw CRunException("课程信息无效，没有写入课程文件“" + m_fileName.string() + "”。");
        if (IsReadOnly(m_fileName))
            throw CRunException("课程文件“" + m_fileName.string() + "”是只读的，无法写入。");
        const CScratchCopy scratch(m_fileName);
        const CIniFile ini(scratch.Path());
        ini.WriteIniValue("Course", "Id", std::to_string(m_CourseInfo.Id));
        ini.WriteIniValue("Course", "Name", m_CourseInfo.Name);
        ini.WriteIniValue("Course", "TeacherName", m_CourseInfo.TeacherName);
        ini.WriteIniValue("Template", "Name", m_strTemplateName);
        ini.WriteIniValue("TvkSynchro", "Server", m_strSynchroServer);
        ini.WriteIniValue("TvkSynchro", "UserName", m_strSynchroUserName);
        ini.WriteIniValue("Compile", "LastDir", m_strLastDir);
        const std::string content = File::ReadWholeFile(scratch.Path());
        if (content.empty())
            throw CRunException("无法写入课程文件“" + m_fileName.string() + "”。");
        File::WriteWholeFile(m_fileName, content);
        m_strLastError.clear();
        return true;
    } catch (const std::exception& e) {
        m_strLastError = e.what();
        return false;
    }
}
