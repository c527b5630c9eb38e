/*
 * Tests how the program decides what to do at start. StudioCommandLine::Parse takes the file and
 * the splash flag from the arguments. StartupChoice::First then picks, from those and the
 * settings, between the command-line file, the last recent course, the start dialog or nothing.
 * KeepStartDialogChoice and AfterStartDialog turn a closed start dialog into stored settings and
 * an action. Each case writes its own settings into a fresh CStudioFolder, so no state passes
 * between cases.
 */
#include "coursestudio/StartupChoice.h"
#include "coursestudio/StartupDlgLogic.h"
#include "foundation/Exception.h"
#include "support/StudioFolder.h"

#include <gtest/gtest.h>

using Action = StartupChoice::Action;

TEST(StudioCommandLineTest, FirstArgumentThatIsNoFlagIsTheFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string file;
        bool splash;
    };
    // "-nologo" turns the splash off and only the first file counts. After "--" a dashed argument
    // is still the file. An unknown flag is skipped, and a lone "-" is taken as the file.
    const Case cases[] = {
        {{}, "", true},
        {{"/c/A.ktp"}, "/c/A.ktp", true},
        {{"-nologo", "/c/A.ktp", "/c/B.ktp"}, "/c/A.ktp", false},
        {{"--", "-odd name.ktp"}, "-odd name.ktp", true},
        {{"-unknown", "-"}, "-", true},
    };
    for (const Case& c : cases) {
        const StudioCommandLine line = StudioCommandLine::Parse(c.args);
        EXPECT_EQ(line.m_strFileName, c.file) << c.args.size();
        EXPECT_EQ(line.m_bShowSplash, c.splash) << c.args.size();
    }
}

TEST(StartupChoiceTest, CommandLineThenLastCourseThenStartDialog)
{
    struct Case {
        const char* ini;
        const char* file;
        Action action;
        const char* path;
    };
    // A command-line file wins even when the dialog is on. With the dialog off, Recent0 opens, or
    // nothing if there is none. With the dialog on it runs despite a recent course, and empty
    // settings also run it.
    const Case cases[] = {
        {"[SysInfo]\r\nShowStartupDlg=1\r\n[RecentProject]\r\nRecent0=/c/Last.ktp\r\n", "/c/Arg.ktp",
         Action::OpenCourse, "/c/Arg.ktp"},
        {"[SysInfo]\r\nShowStartupDlg=0\r\n[RecentProject]\r\nRecent0=/c/Last.ktp\r\n", "", Action::OpenCourse,
         "/c/Last.ktp"},
        {"[SysInfo]\r\nShowStartupDlg=0\r\n", "", Action::Nothing, ""},
        {"[SysInfo]\r\nShowStartupDlg=1\r\n[RecentProject]\r\nRecent0=/c/Last.ktp\r\n", "", Action::RunStartDialog, ""},
        {"", "", Action::RunStartDialog, ""},
    };
    for (const Case& c : cases) {
        CStudioFolder folder;
        folder.WriteIni(c.ini);
        StudioCommandLine line;
        line.m_strFileName = c.file;
        const StartupChoice choice = StartupChoice::First(line, folder.Settings());
        EXPECT_EQ(choice.m_action, c.action) << c.ini << c.file;
        EXPECT_EQ(choice.m_strCoursePath, c.path) << c.ini << c.file;
    }
}

TEST(StartupChoiceTest, StartDialogResult)
{
    CStudioFolder folder;
    const auto a = folder.Course("A/A.ktp");
    CAppInfo settings = folder.Settings();
    // Stores the dialog's choice first, then returns the action, so each case checks both the
    // action and the settings.
    const auto closed = [&settings](bool ok, const CStartupDlgLogic& dialog) {
        StartupChoice::KeepStartDialogChoice(ok, dialog, settings);
        return StartupChoice::AfterStartDialog(ok, dialog);
    };

    CStartupDlgLogic cancelled({a});
    cancelled.m_bHideAtStartup = true;
    // Cancel gives Nothing and ignores the ticked hide box.
    EXPECT_EQ(closed(false, cancelled).m_action, Action::Nothing);
    EXPECT_TRUE(folder.Settings().GetShowStartupDlg()) << "a cancelled dialog stores nothing";

    CStartupDlgLogic fresh({a});
    ASSERT_FALSE(fresh.OnOK());
    EXPECT_EQ(closed(true, fresh).m_action, Action::NewCourse);
    EXPECT_TRUE(folder.Settings().GetShowStartupDlg());

    CStartupDlgLogic open({a});
    open.ShowTab(CStartupDlgLogic::TabOpen);
    open.m_bHideAtStartup = true;
    ASSERT_FALSE(open.OnOK());
    StartupChoice choice;
    EXPECT_NO_THROW(choice = closed(true, open));
    EXPECT_EQ(choice.m_action, Action::OpenCourse);
    EXPECT_EQ(choice.m_strCoursePath, a);
    EXPECT_FALSE(folder.Settings().GetShowStartupDlg()) << "the ticked box is kept for the next start";

    // A user whose settings cannot be written still opens the course chosen, and is told.
    Tamrovel::Testing::CTempFolder blocked;
    // A plain file where the settings folder belongs makes every write of the settings fail.
    blocked.Write("settings", "a file where the settings folder goes");
    CAppInfo unwritable(folder.Program(), CAppInfo::UserFolders::Within(blocked.Path()));
    std::string notKept;
    try {
        StartupChoice::KeepStartDialogChoice(true, open, unwritable);
    } catch (const Tamrovel::CRunException& failure) {
        notKept = failure.what();
    }
    const StartupChoice still = StartupChoice::AfterStartDialog(true, open);
    EXPECT_EQ(still.m_action, Action::OpenCourse);
    EXPECT_EQ(still.m_strCoursePath, a);
    // rfind with position 0 returning 0 means the message starts with this prefix.
    EXPECT_EQ(notKept.rfind("无法保存启动时的选择：", 0), 0u) << notKept;
}
