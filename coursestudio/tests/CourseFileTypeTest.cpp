/*
 * Checks how the course file type is registered with the desktop. It covers the desktop entry and
 * MIME package written under an XDG data folder, the quoting of the program path in Exec, the
 * refusal of paths the entry cannot hold, and how the data folder is chosen from XDG_DATA_HOME and
 * HOME. The helpers read the written files back as a desktop environment would: ReadDesktopEntry
 * takes the keys of one group, and SplitExec undoes escapes and quoting. FileComesToHold polls for
 * cache files that tools write after Register returns. Checks on the caches run only when
 * ToolOnPath finds the tool, and environment changes last only for the scope of their
 * CScopedVariable.
 */
#include "coursestudio/CourseFileType.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/tests/support/ScopedVariable.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

using Tamrovel::Testing::CScopedVariable;
using Tamrovel::Testing::CTempFolder;

namespace {

// The keys of the [Desktop Entry] group as written.
std::map<std::string, std::string> ReadDesktopEntry(const std::string& text)
{
    // A later duplicate of a key overwrites the earlier one, and keys in any other group are
    // skipped because every header line resets inGroup.
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        // Any line starting with '[' is a header, and only the exact "[Desktop Entry]" turns
        // collecting on, so a following "[Desktop Action x]" group turns it off again.
        if (!line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.find('=') != std::string::npos)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return keys;
}

// An Exec value read back the way a desktop environment does: the string escapes first, then the
// quoting into arguments, then "%%" into "%". Field codes stay as they are.
std::vector<std::string> SplitExec(const std::string& value)
{
    // First pass, the string escapes: a backslash takes the next character, with s, n and t
    // becoming space, newline and tab and any other character standing for itself. For example,
    // "a\sb" becomes "a b" and "\\\\" becomes "\\". A backslash at the very end is kept as it is.
    std::string exec;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            exec += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            exec += value[i];
        }
    }
    // Second pass splits on spaces outside quotes. inArg lets a pair of empty quotes count as an
    // argument while a run of spaces adds none; for example, "\"/a b/c\" %f" gives {"/a b/c",
    // "%f"}.
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == ' ') {
            if (inArg)
                args.push_back(arg);
            arg.clear();
            inArg = false;
        } else if (exec[i] == '"') {
            inArg = true;
            // Inside quotes a backslash makes the next character literal, and the closing quote is
            // skipped by the outer loop's increment; an unclosed quote runs to the end.
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                arg += exec[i];
            }
        } else {
            inArg = true;
            arg += exec[i];
        }
    }
    // The last argument has no space after it, so it is pushed here.
    if (inArg)
        args.push_back(arg);
    // Third pass: "%%" collapses to one "%", while a lone "%" such as the one in "%f" is kept,
    // which is why the expected vectors end in "%f".
    for (std::string& a : args) {
        std::string plain;
        for (size_t i = 0; i < a.size(); ++i) {
            plain += a[i];
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%')
                ++i;
        }
        a = plain;
    }
    return args;
}

// Looks in each PATH folder for an executable entry of that name. An unset PATH is read as empty,
// and empty entries are skipped rather than taken as the current folder.
bool ToolOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Waits (up to a minute) until the file exists and holds the text; the caches are written by
// programs the registration does not wait for.
bool FileComesToHold(const std::filesystem::path& file, const std::string& text)
{
    // The deadline uses the steady clock so that clock changes cannot stretch or cut it. A file
    // that does not exist yet opens as an empty stream, so the loop keeps polling until it
    // appears.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // This is a substring search, so other lines the tools write around the wanted one do not
        // matter.
        if (bytes.find(text) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        // Polling every 50 ms against the one-minute deadline means about 1200 reads at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

TEST(CourseFileTypeTest, WritesBothFilesIntoTheXdgDataFolder)
{
    CTempFolder data;
    const CScopedVariable env("XDG_DATA_HOME", data.Path().string());
    // UserDataFolder must resolve to the temporary folder, or the later reads would look somewhere
    // other than where Register wrote.
    ASSERT_EQ(CCourseFileType::UserDataFolder(), data.Path());
    // The space in the path forces Exec to quote it, and the round trip below must still give the
    // whole path as one argument.
    const std::filesystem::path program = "/opt/yanhu suite/bin/CourseStudio";
    ASSERT_TRUE(CCourseFileType::Register(program, CCourseFileType::UserDataFolder()));

    const auto entry = ReadDesktopEntry(data.Read("applications/coursestudio.desktop"));
    EXPECT_EQ(entry.at("Type"), "Application");
    EXPECT_EQ(entry.at("MimeType"), "application/x-yanhu-ktp;");
    const std::vector<std::string> exec = {program.string(), "%f"};
    EXPECT_EQ(SplitExec(entry.at("Exec")), exec);

    const std::string mime = data.Read("mime/packages/coursestudio-ktp.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-yanhu-ktp\">"), std::string::npos) << mime;
    EXPECT_NE(mime.find("<comment>Yanhu Course Project File</comment>"), std::string::npos) << mime;
    EXPECT_NE(mime.find("<glob pattern=\"*.ktp\"/>"), std::string::npos) << mime;

    // Every start writes the files again for the program that ran last; no temporary of ours
    // stays. The cache tools started by the first call may be writing their own beside them.
    ASSERT_TRUE(CCourseFileType::Register("/usr/local/bin/CourseStudio", data.Path()));
    // The second Register must overwrite the entry, so the first argument now names the second
    // program.
    EXPECT_EQ(SplitExec(ReadDesktopEntry(data.Read("applications/coursestudio.desktop")).at("Exec")).front(),
              "/usr/local/bin/CourseStudio");
    for (const char* folder : {"applications", "mime/packages"}) {
        for (const auto& file : std::filesystem::directory_iterator(data / folder))
            EXPECT_FALSE(Tamrovel::File::TempFileWriter(file.path().filename().string())) << file.path();
    }
    // The caches are refreshed beside the start; they follow shortly.
    if (ToolOnPath("update-mime-database")) {
        // globs2 lines carry a weight field before the type, and the substring search lets that
        // prefix be anything.
        EXPECT_TRUE(FileComesToHold(data / "mime/globs2", "application/x-yanhu-ktp:*.ktp"))
            << "the user's MIME cache knows the course files";
    }
    if (ToolOnPath("update-desktop-database")) {
        // mimeinfo.cache lists desktop file ids after "=" separated by ";", and the substring
        // search tolerates the trailing separator and any other ids.
        EXPECT_TRUE(FileComesToHold(data / "applications/mimeinfo.cache", "application/x-yanhu-ktp=coursestudio.desktop"))
            << "the user's desktop cache knows the program";
    }
}

// An installation for all users registers in its own share folder through the program's command:
// a menu entry of its own name (a user's registration, hidden from the menus, must not hide it)
// and caches that stand when the command ends, so nothing more is written below the installation.
TEST(CourseFileTypeTest, TheInstallationsRegistrationIsAMenuEntryWithItsCachesMade)
{
    CTempFolder share;
    const std::string program = "/opt/yanhu/lib/yanhu/CourseStudio";
    std::string name = "CourseStudio", command = "--register-file-type", folder = share.Path().string();
    // The arguments are, in order, the program name, the command, the share folder and the program
    // path, so argc is 4.
    char* argv[] = {name.data(), command.data(), folder.data(), const_cast<char*>(program.c_str())};
    // A return of 0 is success. The caches below are read at once, without polling, because this
    // command is expected to leave them in place when it returns.
    ASSERT_EQ(CCourseFileType::RunRegisterCommand(4, argv, CAuthoringVariant::CourseStudio()), 0);
    // The installation scope uses a different desktop file name from the user scope, and the check
    // below makes sure the user-scope name was not written into the share folder.
    EXPECT_EQ(CCourseFileType::DesktopFilePath(share.Path(), CAuthoringVariant::CourseStudio(),
                                               CCourseFileType::Scope::Installation),
              share / "applications/yanhu-coursestudio.desktop");
    const auto entry = ReadDesktopEntry(share.Read("applications/yanhu-coursestudio.desktop"));
    EXPECT_EQ(SplitExec(entry.at("Exec")), (std::vector<std::string>{program, "%f"}));
    EXPECT_EQ(entry.count("NoDisplay"), 0u) << "shown in the menus";
    EXPECT_EQ(entry.at("Categories"), "Education;");
    EXPECT_EQ(entry.at("MimeType"), "application/x-yanhu-ktp;");
    EXPECT_FALSE(std::filesystem::exists(share / "applications/coursestudio.desktop"));
    if (ToolOnPath("update-mime-database")) {
        EXPECT_NE(share.Read("mime/globs2").find("application/x-yanhu-ktp:*.ktp"), std::string::npos);
    }
    if (ToolOnPath("update-desktop-database")) {
        EXPECT_NE(share.Read("applications/mimeinfo.cache").find("application/x-yanhu-ktp=yanhu-coursestudio.desktop"),
                  std::string::npos);
    }

    // Anything else is the program's own start; a registration without its folder is refused.
    std::string other = "-nologo";
    char* start[] = {name.data(), other.data()};
    // std::nullopt means the arguments are not a register command, whether an unrelated option or
    // no option at all, so the caller goes on with a normal start.
    EXPECT_EQ(CCourseFileType::RunRegisterCommand(2, start, CAuthoringVariant::CourseStudio()), std::nullopt);
    EXPECT_EQ(CCourseFileType::RunRegisterCommand(1, start, CAuthoringVariant::CourseStudio()), std::nullopt);
    // With argc 2 the command is present but its folder is not, and that is refused with 1 rather
    // than treated as a normal start.
    EXPECT_EQ(CCourseFileType::RunRegisterCommand(2, argv, CAuthoringVariant::CourseStudio()), 1);
}

TEST(CourseFileTypeTest, ProgramPathsSurviveTheExecQuoting)
{
    // Each path carries something the Exec rules treat specially: a space, quotes, a backquote, a
    // backslash, a dollar sign, a percent sign, shell punctuation or non-ASCII text.
    const char* programs[] = {
        "/opt/suite/CourseStudio",
        "/opt/my suite/CourseStudio",
        "/opt/\"quoted\"/CourseStudio",
        "/opt/it's/Course`Studio`",
        "/opt/back\\slash/$HOME/CourseStudio",
        "/opt/100%/CourseStudio",
        "/opt/R&D;(x)|y/*?#~<>/CourseStudio",
        "/opt/砚湖 课程/CourseStudio",
    };
    for (const char* program : programs) {
        const auto entry = ReadDesktopEntry(CCourseFileType::DesktopFileText(program));
        const std::vector<std::string> expected = {program, "%f"};
        EXPECT_EQ(SplitExec(entry.at("Exec")), expected) << program << " as " << entry.at("Exec");
    }
    // A path with nothing special in it is returned unquoted.
    EXPECT_EQ(CCourseFileType::ExecArgument("/opt/suite/CourseStudio"), "/opt/suite/CourseStudio");
    EXPECT_EQ(CCourseFileType::ExecArgument("/a b/c"), "\"/a b/c\"");
    // The input is /a\b, and the result is the path in quotes with the backslash written four
    // times: doubled once for the quoting rule and once more for the string escape. SplitExec's
    // first pass turns four into two, and its quoted pass turns two into one.
    EXPECT_EQ(CCourseFileType::ExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");
}

TEST(CourseFileTypeTest, PathTheFileCannotHoldLeavesTheOldFiles)
{
    CTempFolder data;
    ASSERT_TRUE(CCourseFileType::Register("/opt/suite/CourseStudio", data.Path()));
    const std::string before = data.Read("applications/coursestudio.desktop");
    // Neither a newline nor the byte 0xff, which is not valid UTF-8, can be carried by the entry.
    // ExecArgument throws for them, and Register reports false without touching the file it wrote
    // earlier.
    for (const char* program : {"/opt/new\nline/CourseStudio", "/opt/\xff/CourseStudio"}) {
        EXPECT_THROW(CCourseFileType::ExecArgument(program), Tamrovel::CRunException);
        EXPECT_FALSE(CCourseFileType::Register(program, data.Path()));
        EXPECT_EQ(data.Read("applications/coursestudio.desktop"), before);
    }
    // An empty data folder makes Register return false.
    EXPECT_FALSE(CCourseFileType::Register("/opt/suite/CourseStudio", {}));
}

TEST(CourseFileTypeTest, DataFolderFollowsTheBaseDirectoryRules)
{
    const CScopedVariable home("HOME", "/home/teacher");
    {
        // A relative XDG_DATA_HOME is ignored under the base directory rules, so the folder falls
        // back to HOME plus .local/share.
        const CScopedVariable data("XDG_DATA_HOME", "relative/share");
        EXPECT_EQ(CCourseFileType::UserDataFolder(), "/home/teacher/.local/share");
    }
    {
        const CScopedVariable data("XDG_DATA_HOME", "");
        EXPECT_EQ(CCourseFileType::UserDataFolder(), "/home/teacher/.local/share");
    }
    // Only an absolute value is taken as it stands.
    const CScopedVariable data("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(CCourseFileType::UserDataFolder(), "/srv/data");
}
