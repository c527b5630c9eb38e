/*
 * Derives the course's folders and files from the project file path and holds the static checks
 * and builders used for new courses. Every getter starts from GetFolder, the project file's
 * parent, and WithSlash fixes how the path ends. Names are checked before they become folder
 * names. CreateCourseFolders records each folder it makes, so a failure removes exactly those and
 * nothing that was already there.
 */
#include "coursestore/CourseFolder.h"

#include "coursestore/NewCourseParams.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PathUtil.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

fs::path WithSlash(const fs::path& folder, bool trailingSlash)
{
    const std::string text = RemoveSeparator(folder.string(), '/');
    return trailingSlash ? AppendSeparator(text, '/') : text;
}

// The folder without a trailing "/" (so that parent_path names its real parent).
fs::path WithoutSlash(const fs::path& folder)
{
    return WithSlash(folder, false);
}

// Folders are deleted in reverse order of making, so inner ones go before the folders that hold
// them; failures are ignored.
void RemoveMadeFolders(const std::vector<fs::path>& made)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        File::DeleteFolderNoThrow(*it);
}

}  // namespace

fs::path CCourseFolder::GetFolder(bool trailingSlash) const
{
    // The project file's parent is the course folder.
    return WithSlash(m_projectPath.parent_path(), trailingSlash);
}

fs::path CCourseFolder::GetDataFolder(bool trailingSlash) const
{
    return WithSlash(GetFolder() / "Data", trailingSlash);
}

fs::path CCourseFolder::GetNodeResourceFolder(bool trailingSlash) const
{
    return WithSlash(GetFolder() / "Data" / "Courseware" / "NodeResource", trailingSlash);
}

fs::path CCourseFolder::GetDataInfoPath() const
{
    return GetDataFolder() / "DataInfo.dti";
}

fs::path CCourseFolder::GetDatabasePath() const
{
    return GetFolder() / "Data" / "DataBase" / "KTCourse.mdb";
}

fs::path CCourseFolder::GetUnownedSectionsFolder() const
{
    return GetFolder() / "Data" / "Courseware" / "UnownedSections";
}

fs::path CCourseFolder::FindUnwritablePlace() const
{
    const fs::path places[] = {
        GetProjectPath(),       GetFolder(), GetDataFolder(), GetDatabasePath(), GetDatabasePath().parent_path(),
        GetNodeResourceFolder()};
    for (const fs::path& place : places)
        if (::access(place.c_str(), W_OK) != 0 && errno != ENOENT)
            return place;
    return {};
}

fs::path CCourseFolder::MakeTimeNamedFolder(const fs::path& parent)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    if (!File::CreateFolderPathNoThrow(parent))
        return {};
    try {
        // MakeUniqueFileName picks a free name below parent; a failed MakeFolder or an exception
        // gives an empty path instead of throwing.
        const fs::path folder = parent / File::MakeUniqueFileName(stamp, parent);
        return File::MakeFolder(folder) ? folder : fs::path();
    } catch (const std::exception&) {
        return {};
    }
}

std::string CCourseFolder::RefuseSectionPath(const fs::path& nodeResource, std::string_view stored, const WayLook& look)
{
    try {
        // CheckRelativePath throws for an absolute path or one that leads out; only CRunException
        // is caught and turned into the reason.
        CheckRelativePath(stored);
    } catch (const CRunException&) {
        return "路径 " + std::string(stored) + " 不在课程文件夹之内";
    }
    // The stored path is converted by FromStoredPath and walked from nodeResource; the first link
    // found is named.
    if (const fs::path link = FirstLinkOnTheWay(nodeResource, FromStoredPath(stored).generic_string(), look);
        !link.empty())
        return link.string() + " 是符号链接";
    return {};
}

int CCourseFolder::SectionIdOfFolderName(std::string_view name)
{
    // The length limit of 2 to 10 allows at most nine digits, so stoi cannot overflow an int:
    // "N12" gives 12, "n007" gives 7, and "N" or "N1a" give -1.
    if (name.size() < 2 || name.size() > 10 || (name[0] != 'N' && name[0] != 'n') ||
        name.find_first_not_of("0123456789", 1) != std::string_view::npos)
        return -1;
    return std::stoi(std::string(name.substr(1)));
}

bool CCourseFolder::IsUsableFolderName(std::string_view name)
{
    // The view is given length 3 so that it holds the NUL; a plain literal would end before it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void CCourseFolder::CheckFolderName(std::string_view name)
{
    if (!IsUsableFolderName(name))
        throw CRunException("课程名“" + std::string(name.substr(0, name.find('\0'))) +
                            "”不能用作文件夹名（不能为空、“.”或“..”，也不能含有“/”或“\\”），请您与系统管理员联系！");
}

fs::path CCourseFolder::MakeProjectPath(const fs::path& courseFolder, std::string_view projectName)
{
    CheckFolderName(projectName);
    return WithoutSlash(courseFolder) / (std::string(projectName) + std::string(ProjectExtension));
}

fs::path CCourseFolder::ProposeCourseFolder(const fs::path& projectsFolder, std::string_view courseName)
{
    CheckFolderName(courseName);
    return WithoutSlash(projectsFolder) / std::string(courseName) / std::string(CourseSiteFolderName);
}

std::vector<fs::path> CCourseFolder::CreateCourseFolders(const NewCourseParams& params)
{
    std::vector<fs::path> made;
    try {
        // WithoutSlash matters here: with a trailing "/", parent_path would name the course folder
        // itself instead of the root.
        const fs::path root = WithoutSlash(params.CourseFolder).parent_path();
        if (root.empty())
            throw CRunException("创建课程文件夹失败!");
        // The topmost missing level of the root is what a failure has to take away again.
        fs::path topMissing;
        // This climbs while each level is missing. For a root /a/b/c where only /a exists, it
        // stops with topMissing = /a/b; the self-parent test stops at a file system root.
        for (fs::path level = root; !level.empty() && File::GetPathKind(level) == File::pathMissing;
             level = level.parent_path()) {
            topMissing = level;
            if (level == level.parent_path())
                break;
        }
        if (!topMissing.empty()) {
            // topMissing is recorded before the creation, so a CreateFolderPathNoThrow that fails
            // halfway still has its levels removed.
            made.push_back(topMissing);
            if (!File::CreateFolderPathNoThrow(root))
                throw CRunException("创建课程文件夹失败!");
        }
        for (std::string_view name : {CourseSiteFolderName, ApplicationSiteFolderName, ComposeFolderName}) {
            const fs::path folder = root / std::string(name);
            // A sub-folder that already exists is not recorded, so a rollback never deletes it.
            if (File::IsFolder(folder))
                continue;
            std::error_code error;
            // create_directory also returns false when a file of that name is in the way, which
            // throws here too.
            if (!fs::create_directory(folder, error))
                throw CRunException("创建课程文件夹失败!");
            made.push_back(folder);
        }
        return made;
    } catch (...) {
        RemoveMadeFolders(made);
        throw;
    }
}
