// The recorder's start-up checks, its command line, Config.ini and the recent-project list.
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/MainFormLogic.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

namespace {

// Builds the i-th recent project path; the Chinese folder names keep non-ASCII text in every list
// and INI test, and each index gives a distinct entry.
std::string Entry(int i)
{
    return "/home/李老师/录像/第" + std::to_string(i) + "讲/Template.prj";
}

// Joins the first count entries with " | ", spaces around each bar, so loading must trim each
// entry; the bar comes only before entries after the first, and Joined(0) is empty.
std::string Joined(int count)
{
    std::string value;
    for (int i = 0; i < count; ++i)
        value += (i ? " | " : "") + Entry(i);
    return value;
}

}  // namespace

TEST(RecorderStartup, RequiredFilesAreLookedForInOrder)
{
    Testing::CTempFolder program;
    struct Case {
        std::vector<std::string> present;
        std::string reason;
    };
    // Files are checked in the order AsfStamp, ScriptTidy, Standard.prx, and only the first one
    // missing is reported: with none present the reason names AsfStamp, and an empty reason means
    // all three were found.
    const Case cases[] = {
        {{}, "没有找到文件 AsfStamp"},
        {{"ScriptTidy", "Standard.prx"}, "没有找到文件 AsfStamp"},
        {{"AsfStamp", "Standard.prx"}, "没有找到文件 ScriptTidy"},
        {{"AsfStamp", "ScriptTidy"}, "没有找到文件 Standard.prx"},
        {{"AsfStamp", "ScriptTidy", "Standard.prx"}, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder so that files from the previous case cannot
        // satisfy it.
        fs::remove_all(program / "p");
        fs::create_directories(program / "p");
        for (const std::string& name : c.present)
            program.Write(fs::path("p") / name, "x");
        EXPECT_EQ(CheckRequiredFiles(program / "p"), c.reason);
    }
    // A folder of that name is no program.
    fs::create_directories(program / "p" / "AsfStamp.d");
    fs::remove(program / "p" / "AsfStamp");
    fs::create_directories(program / "p" / "AsfStamp");
    EXPECT_EQ(CheckRequiredFiles(program / "p"), "没有找到文件 AsfStamp");
    EXPECT_EQ(StartupFailedMessage("没有找到文件 AsfStamp"), "对不起，没有找到文件 AsfStamp，程序启动失败！");

    // Optional images give one warning each, Recording.gif before Paused.gif, and do not stop
    // start-up; writing one of them leaves a single warning.
    EXPECT_EQ(CheckOptionalFiles(program / "p"),
              (std::vector<std::string>{"警告！加载 Recording.gif时出错，程序将不能完全正常显示！",
                                        "警告！加载 Paused.gif时出错，程序将不能完全正常显示！"}));
    program.Write("p/Recording.gif", "x");
    EXPECT_EQ(CheckOptionalFiles(program / "p").size(), 1u);
}

TEST(RecorderStartup, CommandLineTable)
{
    // Surrounding spaces are trimmed and one pair of enclosing quotes removed, keeping the spaces
    // inside; a lone opening quote stays part of the path, and a blank line or an empty quoted
    // pair gives an empty path.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/Template.prj", "/a/b/Template.prj"},
        {"  \"/a/课 程/Template.prj\" ", "/a/课 程/Template.prj"},
        {"\"/a/b.prj", "\"/a/b.prj"},
        {"\"\"", ""},
        {"   ", ""},
    };
    for (const auto& [line, path] : cases)
        EXPECT_EQ(ParseRecorderCommandLine(line), path) << line;
    // The action's name appears twice, in the warning and in the question, and a CR LF separates
    // the two sentences.
    EXPECT_EQ(ConfirmDiscardText("退出程序"),
              "当前工程处于录制状态中，退出程序将丢失当前的录制结果。\r\n您真的要退出程序吗？");
}

TEST(RecorderStartup, RecentListOfTwentyFiveEntries)
{
    CRecentFileList list;
    // Only nineteen of the twenty-five entries are taken, leaving the twentieth slot empty, and
    // the menu shows eight of them.
    list.Load(Joined(25));
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(list.Slots()[static_cast<size_t>(i)], Entry(i));
    EXPECT_EQ(list.Slots()[19], "");
    EXPECT_EQ(list.MenuItems().size(), 8u);

    // A project not in the list takes slot 0; all twenty slots are filled.
    CRecentFileList added = list;
    // Add trims the path before storing it; the new entry pushes every slot down by one, so the
    // empty slot 19 takes Entry(18) and no loaded entry is dropped.
    added.Add(" /new/Template.prj ");
    EXPECT_EQ(added.Slots()[0], "/new/Template.prj");
    EXPECT_EQ(added.Slots()[19], Entry(18));
    // Save joins the twenty slots with bare bars, without spaces; with slot 19 filled there is no
    // trailing bar.
    EXPECT_EQ(
        added.Save(), "/new/Template.prj|" + [] {
            std::string rest;
            for (int i = 0; i < 19; ++i)
                rest += Entry(i) + (i < 18 ? "|" : "");
            return rest;
        }());

    // One in slot 5, written in another letter case: slots 0 to 4 move down, the rest stay, slot 19 stays empty.
    CRecentFileList moved = list;
    std::string upper = Entry(5);
    // Upper-casing only the first letter of the folder tests that matching ignores letter case;
    // the new spelling replaces the old one and moves to slot 0.
    upper[1] = 'H';
    moved.Add(upper);
    EXPECT_EQ(moved.Slots()[0], upper);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(moved.Slots()[static_cast<size_t>(i)], Entry(i - 1));
    for (int i = 6; i < 19; ++i)
        EXPECT_EQ(moved.Slots()[static_cast<size_t>(i)], Entry(i));
    EXPECT_EQ(moved.Slots()[19], "");
    // Slot 19 is still empty, so the saved text ends with the bar before it.
    EXPECT_EQ(moved.Save().back(), '|');

    // Empty slots between the bars stay empty.
    CRecentFileList sparse;
    sparse.Load("a||b");
    // Empty slots are skipped in the menu but kept by Save, which writes twenty slots: "a||b" has
    // two bars, and the seventeen trailing empty slots add seventeen more, nineteen in all.
    EXPECT_EQ(sparse.MenuItems(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sparse.Save(), "a||b" + std::string(17, '|'));
}

TEST(RecorderStartup, ConfigIniDefaultsAndRoundTrip)
{
    Testing::CTempFolder program;
    Testing::CTempFolder user;
    // The program path is LectureCapture inside the program temp folder, and the user's folders
    // are placed inside the user temp folder.
    const CAppInfo settings(program / "LectureCapture", CAppInfo::UserFolders::Within(user.Path()));
    const std::string projects = settings.GetProjectsFolder(true).string();
    CRecorderConfig config(settings);
    // With no Config.ini anywhere, Load shows the project dialog, uses the user's projects folder
    // as root and leaves the recent list empty.
    config.Load();
    EXPECT_TRUE(config.ShowProjectDialog);
    EXPECT_EQ(config.RootPath, projects);
    EXPECT_EQ(config.RecentFiles.MenuItems().size(), 0u);
    EXPECT_EQ(config.IniFile(), settings.GetUserFolders().Settings / "Config.ini");
    // The settings folder is created here so that the hand-written file can be saved into it.
    fs::create_directories(config.IniFile().parent_path());

    // Twenty-five full paths, longer together than one INI value the recorder reads elsewhere.
    File::SaveTextFile(config.IniFile(), ToCp936("[StartSetting]\r\nShowProjectDialog=0\r\n[Project]\r\nRootPath=" +
                                                 program.Path().string() + "\r\nRecentFiles=" + Joined(25) + "\r\n"));
    ASSERT_GT(Joined(25).size(), 999u);
    config.Load();
    EXPECT_FALSE(config.ShowProjectDialog);
    // An existing root folder is kept, with a slash appended.
    EXPECT_EQ(config.RootPath, program.Path().string() + "/");
    // All nineteen kept entries survive although the value is longer than 999 bytes, so the long
    // value is read in full.
    EXPECT_EQ(config.RecentFiles.Slots()[18], Entry(18));
    config.RecentFiles.Add("/opened/Template.prj");
    config.Save();

    CRecorderConfig again(settings);
    again.Load();
    EXPECT_FALSE(again.ShowProjectDialog);
    EXPECT_EQ(again.RecentFiles.Slots()[0], "/opened/Template.prj");
    // The added project took slot 0 and pushed each entry down, so slot 18 now holds Entry(17).
    EXPECT_EQ(again.RecentFiles.Slots()[18], Entry(17));
    // The value written to the INI is exactly the list's Save text.
    EXPECT_EQ(CIniFile(config.IniFile()).GetIniValue("Project", "RecentFiles"), config.RecentFiles.Save());

    // A root folder that is gone falls back to the user's projects folder.
    CIniFile(config.IniFile()).WriteIniValue("Project", "RootPath", (program / "gone").string());
    // Load reads the file again on each call, so the changed RootPath takes effect on the same
    // object.
    again.Load();
    EXPECT_EQ(again.RootPath, projects);
    EXPECT_FALSE(fs::exists(program / "Config.ini")) << "the program folder is not written";
}

// An installation's Config.ini gives every user its defaults; what a user saves is that user's own,
// and a user whose settings cannot be kept is told what and why.
TEST(RecorderStartup, ConfigIniOfTheInstallationUnderTheUsersOwn)
{
    Testing::CTempFolder program;
    Testing::CTempFolder user;
    fs::create_directories(program / "Shared");
    // The installation's Config.ini sits in the program folder beside the program path; it turns
    // the project dialog off and names Shared as the root.
    File::SaveTextFile(program / "Config.ini", ToCp936("[StartSetting]\r\nShowProjectDialog=0\r\n[Project]\r\nRootPath=" +
                                                       (program / "Shared").string() + "\r\n"));
    // Kept so the test can check afterwards that saving leaves the installation's file as it was.
    const std::string installed = File::ReadWholeFile(program / "Config.ini");
    const CAppInfo settings(program / "LectureCapture", CAppInfo::UserFolders::Within(user.Path()));
    CRecorderConfig config(settings);
    // With no user file yet, the installation's values are the ones loaded.
    config.Load();
    EXPECT_FALSE(config.ShowProjectDialog);
    EXPECT_EQ(config.RootPath, (program / "Shared").string() + "/");
    config.ShowProjectDialog = true;
    config.RecentFiles.Add("/mine/Template.prj");
    config.Save();
    // Save writes the changed flag and recent list to the user's own file only.
    EXPECT_EQ(File::ReadWholeFile(program / "Config.ini"), installed);
    CRecorderConfig again(settings);
    again.Load();
    EXPECT_TRUE(again.ShowProjectDialog);
    // The user's saved flag overrides the installation's, while the root is still the Shared
    // folder with its slash.
    EXPECT_EQ(again.RootPath, (program / "Shared").string() + "/");
    EXPECT_EQ(again.RecentFiles.Slots()[0], "/mine/Template.prj");
    // Where the user file lives depends only on the user folders: within a folder X it is
    // X/settings/Config.ini.
    EXPECT_EQ(
        CRecorderConfig(CAppInfo(program / "LectureCapture", CAppInfo::UserFolders::Within(program / "other"))).IniFile(),
        program / "other" / "settings" / "Config.ini");

    Testing::CTempFolder blocked;
    // A plain file named settings stands where the settings folder would be created, so Save has
    // to fail.
    blocked.Write("settings", "a file where the settings folder goes");
    CRecorderConfig unwritable(CAppInfo(program / "LectureCapture", CAppInfo::UserFolders::Within(blocked.Path())));
    try {
        unwritable.Save();
        ADD_FAILURE() << "no failure";
    } catch (const CRunException& failure) {
        // rfind at position 0 checks that the message begins with the save-failure text; the
        // message may go on to give the reason.
        EXPECT_EQ(std::string(failure.what()).rfind("无法保存录制程序的设置", 0), 0u) << failure.what();
    }
}
