#pragma once
// The course file type (.ktp; a variant's own extension) for the desktop: a shared-mime-info package and a .desktop file in
// the user's XDG data folder, written anew at every start so that opening a course file starts the
// program that ran last. No system folder is written.

#include "coursestudio/AuthoringVariant.h"

#include <filesystem>
#include <string>
#include <string_view>

// The course file extension, without dot.
inline constexpr const char* CourseFileExtension = "ktp";
inline constexpr const char* CourseMimeType = "application/x-yanhu-ktp";

class CCourseFileType {
public:
    // $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty when neither is known.
    static std::filesystem::path UserDataFolder();
    // <data>/applications/coursestudio.desktop and <data>/mime/packages/coursestudio-ktp.xml (the
    // variant's program name in lower case and its extension).
    static std::filesystem::path DesktopFilePath(const std::filesystem::path& dataFolder,
                                                 const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio());
    static std::filesystem::path MimePackagePath(const std::filesystem::path& dataFolder,
                                                 const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio());

    // The file contents for the program at programPath.
    static std::string DesktopFileText(const std::filesystem::path& programPath,
                                       const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio());
    static std::string MimePackageText(const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio());
    // One argument of an Exec line: quoted with the escapes the Desktop Entry rules ask when it
    // holds a reserved character, then written as a desktop-file string ("\" doubled, "%" as "%%").
    // Throws CRunException for a text a desktop file cannot hold (a control character, not UTF-8).
    static std::string ExecArgument(std::string_view argument);

    // Writes both files (each through a temporary file and a rename) for the program at
    // programPath into dataFolder, then starts the refresh of the user's MIME and desktop caches
    // when the tools are there; nobody waits for it, so the caches follow a little later. False
    // when a file could not be written; an old file then stays.
    static bool Register(const std::filesystem::path& programPath, const std::filesystem::path& dataFolder,
                         const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio());
};
