/*
 * Holds the course project file's values in memory and moves them to and from the INI file in one
 * go. The setters check a value before storing it. Read clears the course, then fills every member
 * from the file. Write checks the file name, the course and the file's owner-write bit, then hands
 * all seven keys to a single WriteIniValues call. Read and Write both turn any std::exception into
 * a false result and keep its text in m_strLastError; Write also records whether the failure was
 * for lack of space. RemoveKilledWrites is a static cleanup of what is left beside a project file.
 */
#include "coursestore/CourseProjectFile.h"
#include "coursestore/NoSpaceException.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/IniFile.h"

#include <system_error>

using namespace Tamrovel;

namespace {

// True only when the status could be read, the file exists and the owner-write bit is clear. A
// missing file or a failed status check counts as writable, so Write goes on and lets the write
// itself report.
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
    // An invalid course is refused, so the kept course stays valid unless Read has replaced it.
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
    // Cleared first, so no part of an earlier read survives a throw partway through the keys.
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
        // Missing keys give Id 0 and empty names, so a file without [Course] reads without error
        // but is judged only by IsValidCourseInfo; the other members are taken either way.
        return IsValidCourseInfo(m_CourseInfo);
    } catch (const std::exception& e) {
        m_strLastError = e.what();
        return false;
    }
}

size_t CCourseProjectFile::RemoveKilledWrites(const std::filesystem::path& projectFile)
{
    // For D/Course.ktp the scratch path is D/.Course.ktp.writing.
    const std::filesystem::path scratch = projectFile.parent_path() /
                                          ("." + projectFile.filename().string() + ".writing");
    size_t removed = File::RemoveOrphanedTempFilesOf(projectFile) + File::RemoveOrphanedTempFilesOf(scratch);
    std::error_code error;
    // symlink_status means a link at the scratch name is not followed and is left alone. Errors go
    // into the error_code, so nothing here throws.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(scratch, error)) &&
        std::filesystem::remove(scratch, error))
        ++removed;
    return removed;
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
        // One write of the whole file: a kill leaves the old file or the new one, and nothing beside.
        const std::string id = std::to_string(m_CourseInfo.Id);
        CIniFile(m_fileName)
            .WriteIniValues({{"Course", "Id", id},
                             {"Course", "Name", m_CourseInfo.Name},
                             {"Course", "TeacherName", m_CourseInfo.TeacherName},
                             {"Template", "Name", m_strTemplateName},
                             {"TvkSynchro", "Server", m_strSynchroServer},
                             {"TvkSynchro", "UserName", m_strSynchroUserName},
                             {"Compile", "LastDir", m_strLastDir}});
        m_strLastError.clear();
        m_bLastNoSpace = false;
        return true;
    } catch (const std::exception& e) {
        m_strLastError = e.what();
        // The exception is classified before it goes out of scope, so LastFailedForSpace describes
        // exactly this failure.
        m_bLastNoSpace = IsNoSpace(e);
        return false;
    }
}
