#pragma once
// The paths of a course folder, all derived from the project file inside it:
//   <course folder>/<name>.ktp
//   <course folder>/Data/DataInfo.dti
//   <course folder>/Data/DataBase/KTCourse.mdb
//   <course folder>/Data/Courseware/NodeResource/N<Id>, ... and Data/Courseware/Css
//   <course folder>/Data/Courseware/UnownedSections/<time>/N<Id>, ...
// A new course's folder sits in a course root beside "申报网站" and "合成".

#include "foundation/PathUtil.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NewCourseParams;

class CCourseFolder {
public:
    static constexpr std::string_view CourseSiteFolderName = "课程网站";
    static constexpr std::string_view ApplicationSiteFolderName = "申报网站";
    static constexpr std::string_view ComposeFolderName = "合成";
    static constexpr std::string_view ProjectExtension = ".ktp";

    CCourseFolder() = default;
    explicit CCourseFolder(std::filesystem::path projectPath) : m_projectPath(std::move(projectPath)) {}

    void SetProjectPath(std::filesystem::path projectPath) { m_projectPath = std::move(projectPath); }
    const std::filesystem::path& GetProjectPath() const { return m_projectPath; }

    // Each folder getter ends in exactly one "/" when asked, else in none.
    std::filesystem::path GetFolder(bool trailingSlash = false) const;
    std::filesystem::path GetDataFolder(bool trailingSlash = false) const;
    std::filesystem::path GetNodeResourceFolder(bool trailingSlash = false) const;
    std::filesystem::path GetDataInfoPath() const;
    std::filesystem::path GetDatabasePath() const;
    // <course folder>/Data/Courseware/UnownedSections: section folders that no row owned when
    // the course was opened (an import that was killed leaves them), one folder per opening
    // named by its time, kept for the teacher rather than deleted.
    std::filesystem::path GetUnownedSectionsFolder() const;

    // The first place of the course that its changes write and this user cannot write (a
    // read-only file or folder, no write permission, a read-only file system): the project file,
    // the course folder, Data, the database and its folder, the section folders' folder. Empty
    // when every one can be written; a place that is not there is passed over.
    std::filesystem::path FindUnwritablePlace() const;

    // A new folder below parent (made with its missing levels), named by the local time
    // ("yyyymmdd-hhmmss", "[n]" added while taken): where what an opening sets aside goes. Empty
    // when it cannot be made.
    static std::filesystem::path MakeTimeNamedFolder(const std::filesystem::path& parent);

    // Why a stored path below the section folders' folder (a Book.Path, a section's "N5\res") is
    // neither read nor written: it is absolute or leads out by "..", or a folder or the file on its
    // way (a ".." after it too) is a link, which could lead anywhere. The reason names the path:
    // "路径 <stored> 不在课程文件夹之内" or "<place> 是符号链接"; empty when the path stays inside.
    // A caller that read the folders already (a listing of those it takes the files from) gives
    // look, which answers from it, and the disk is looked at only where it knows nothing.
    static std::string RefuseSectionPath(const std::filesystem::path& nodeResource, std::string_view stored,
                                         const Tamrovel::WayLook& look = {});

    // The Id of a section folder's name, "N<Id>" (or "n<Id>"); -1 for any other name.
    static int SectionIdOfFolderName(std::string_view name);

    // The project file of a new course: <course folder>/<project name>.ktp. The name must be a
    // usable file name (CheckFolderName).
    static std::filesystem::path MakeProjectPath(const std::filesystem::path& courseFolder, std::string_view projectName);
    // The course folder proposed for a server course: <projects folder>/<course name>/课程网站.
    // CRunException with a clear text when the name cannot be a folder name.
    static std::filesystem::path ProposeCourseFolder(const std::filesystem::path& projectsFolder,
                                                     std::string_view courseName);
    // Refuses, with a CRunException naming it, a name that is empty, ".", "..", or holds "/",
    // "\" or a NUL.
    static void CheckFolderName(std::string_view name);
    static bool IsUsableFolderName(std::string_view name);

    // The course root (the parent of the course folder, made with its missing parents) and its
    // three sub-folders "课程网站", "申报网站" and "合成". Returns the folders it made, in the order
    // made; on failure removes them again and throws CRunException "创建课程文件夹失败!".
    static std::vector<std::filesystem::path> CreateCourseFolders(const NewCourseParams& params);

private:
    std::filesystem::path m_projectPath;
};
