#pragma once
// The course file type (.ktp; a variant's own extension) for the desktop: a shared-mime-info package and a .desktop file in
// the user's XDG data folder, written anew at every start so that opening a course file starts the
// program that ran last. No system folder is written at a start. An installation for all users
// registers the same type once under its own share folder, with a desktop entry in the menus
// (RunRegisterCommand, which the install step runs).

#include "coursestudio/AuthoringVariant.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The course file extension, without dot.
inline constexpr const char* CourseFileExtension = "ktp";
inline constexpr const char* CourseMimeType = "application/x-yanhu-ktp";

class CCourseFileType {
public:
    // The user's own registration (hidden from the menus; caches refreshed in the background) or
    // an installation's for every user (a menu entry of a name of its own, so that a user's
    // registration does not hide it; caches refreshed before the registration ends).
    enum class Scope { User, Installation };

    // The user's data folder (foundation's GetUserDataHome): $XDG_DATA_HOME, else ~/.local/share.
    static std::filesystem::path UserDataFolder();
    // <data>/applications/coursestudio.desktop (an installation's: yanhu-coursestudio.desktop) and
    // <data>/mime/packages/coursestudio-ktp.xml (the variant's program name in lower case and its
    // extension).
    static std::filesystem::path DesktopFilePath(const std::filesystem::path& dataFolder,
                                                 const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio(),
                                                 Scope scope = Scope::User);
    static std::filesystem::path MimePackagePath(const std::filesystem::path& dataFolder,
                                                 const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio());

    // The file contents for the program at programPath.
    static std::string DesktopFileText(const std::filesystem::path& programPath,
                                       const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio(),
                                       Scope scope = Scope::User);
    static std::string MimePackageText(const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio());
    // One argument of an Exec line: quoted with the escapes the Desktop Entry rules ask when it
    // holds a reserved character, then written as a desktop-file string ("\" doubled, "%" as "%%").
    // Throws CRunException for a text a desktop file cannot hold (a control character, not UTF-8).
    static std::string ExecArgument(std::string_view argument);

    // Writes both files (each through a temporary file and a rename) for the program at
    // programPath into dataFolder, then starts the refresh of the MIME and desktop caches when the
    // tools are there; for the user's registration nobody waits for it, so the caches follow a
    // little later. False when a file could not be written; an old file then stays.
    static bool Register(const std::filesystem::path& programPath, const std::filesystem::path& dataFolder,
                         const CAuthoringVariant& variant = CAuthoringVariant::CourseStudio(), Scope scope = Scope::User);

    // The program's command line "--register-file-type <data folder> [<program path>]": the
    // installation's registration of the variant into the data folder (e.g. <prefix>/share) for
    // the program at the path (the running program when none is given), without windows; its exit
    // status, 0 when registered. Nothing when the command line asks for something else.
    static std::optional<int> RunRegisterCommand(int argc, char** argv, const CAuthoringVariant& variant);
};
