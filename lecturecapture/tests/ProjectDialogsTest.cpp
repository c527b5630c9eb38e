// The project dialogs without windows: the wizard's steps and buttons, the settings dialog's
// Apply, the project dialog's rows and results, the picker's and the message box's placing.
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/ChooseCursorDlgLogic.h"
#include "lecturecapture/CreateProjectWizardLogic.h"
#include "lecturecapture/MsgBoxExLogic.h"
#include "lecturecapture/ProjectDlgLogic.h"
#include "lecturecapture/ProjectSettingsDlgLogic.h"
#include "support/RecorderFixtures.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

namespace {

// Expected enabled state of the wizard's Back, Next and Finish buttons, in the order ExpectButtons
// compares them.
struct Buttons {
    bool back;
    bool next;
    bool finish;
};

// Compares the three flags one by one, so a failure names the button that differs, and tags each
// failure with `when` to show which point of the walk-through broke.
void ExpectButtons(const CCreateProjectWizardLogic& wizard, Buttons expected, const char* when)
{
    EXPECT_EQ(wizard.GetButtons().back, expected.back) << when;
    EXPECT_EQ(wizard.GetButtons().next, expected.next) << when;
    EXPECT_EQ(wizard.GetButtons().finish, expected.finish) << when;
}

// Each test gets its own temporary folder, a saved two-slide deck, the test video and audio
// sources as the only devices, and a projects folder inside the temporary folder.
class Wizard : public testing::Test {
protected:
    void SetUp() override
    {
        Testing::UseBuildProgramFolder();
        m_deck = Testing::MakeSavedShow(m_temp / "slides", "show", {"第一页", "第二页"}).string();
        // Stands in for the OK/Cancel box: every prompt is kept in m_questions and answered with
        // m_answer, so a test can set the answer before Next and then count the questions.
        m_wizard.askOkCancel = [this](const std::string& prompt) {
            m_questions.push_back(prompt);
            return m_answer;
        };
        m_wizard.sourceSetting.LoadDevices({"videotestsrc"}, {"audiotestsrc"});
        CProjectSetting ps;
        // The folder is given with a trailing slash; the finished setting is expected to hold this
        // folder joined with the project name.
        ps.ProjectFolder = (m_temp / "Projects").string() + "/";
        m_wizard.SetProjectSetting(ps);
    }

    Testing::CTempFolder m_temp;
    std::string m_deck;
    CCreateProjectWizardLogic m_wizard;
    std::vector<std::string> m_questions;
    bool m_answer = true;
};

}  // namespace

TEST_F(Wizard, ButtonsFollowThePagesAndFinishCreatesTheProject)
{
    // With no name typed every button is off, Back included, since this is the first page.
    ExpectButtons(m_wizard, {false, false, false}, "at first");
    m_wizard.projectPath.OnNameChanged("第一讲");
    ExpectButtons(m_wizard, {false, true, false}, "a name typed");
    // Next checks the current page and advances only when it returns ok; step 0 leads to step 1.
    ASSERT_TRUE(m_wizard.Next().ok);
    EXPECT_EQ(m_wizard.GetStep(), 1);
    ExpectButtons(m_wizard, {true, false, false}, "the course page");
    // Next is disabled on this page, yet calling it still checks the page: it refuses with the
    // course message and the step stays at 1.
    const auto refused = m_wizard.Next();
    EXPECT_EQ(refused.message, "对不起，请您输入课程名！");
    EXPECT_EQ(m_wizard.GetStep(), 1);
    m_wizard.courseInfo.SetCourseName("网络");
    m_wizard.courseInfo.SetTeacherName("王老师");
    // Finish stays off while the slide page has no deck, even though the first two pages are
    // filled.
    ExpectButtons(m_wizard, {true, true, false}, "course filled; the slides still missing");
    ASSERT_TRUE(m_wizard.Next().ok);
    // Back moves one step without checking anything.
    m_wizard.Back();
    EXPECT_EQ(m_wizard.GetStep(), 1);
    ASSERT_TRUE(m_wizard.Next().ok);
    m_wizard.pptPath.SetPath(m_deck);
    // Finish turns on at step 2 as soon as every page is valid, not only on the last step.
    ExpectButtons(m_wizard, {true, true, true}, "every page valid");
    ASSERT_TRUE(m_wizard.Next().ok);
    ASSERT_TRUE(m_wizard.Next().ok);
    // Five steps in all, numbered 0 to 4.
    EXPECT_EQ(m_wizard.GetStep(), 4);
    ExpectButtons(m_wizard, {true, false, true}, "the last step");
    // Asking for Next on the last step still leaves it off.
    m_wizard.UpdateNextStatus(true);
    EXPECT_FALSE(m_wizard.GetButtons().next) << "the last step has no next";

    // Finish creates the project in a new folder named after the project: its .prj file, the
    // converted slides with frame.htm, the first loaded video device, and an output stream name of
    // 32 characters (only its length is checked). No question is asked, because the folder did not
    // exist.
    const auto finished = m_wizard.Finish();
    ASSERT_TRUE(finished.ok) << finished.message;
    EXPECT_TRUE(m_questions.empty());
    const CProjectSetting& ps = m_wizard.GetProjectSetting();
    EXPECT_EQ(ps.ProjectFolder, (m_temp / "Projects/第一讲").string());
    EXPECT_TRUE(fs::exists(ps.GetProjectFileName()));
    EXPECT_TRUE(fs::exists(ps.GetPPTHtmFolder() / "frame.htm"));
    EXPECT_EQ(ps.VideoDevice, "videotestsrc");
    EXPECT_EQ(ps.sOutputStreamFile.size(), 32u);
}

// The clear-the-folder question comes on Next (or Finish) only, never while typing or while the
// buttons are updated, and a folder that is no project is never offered for clearing.
TEST_F(Wizard, AsksToClearAProjectFolderOnlyOnNext)
{
    // Two folders already exist: one holds a .prj named like the folder, the other only an
    // unrelated file.
    m_temp.Write("Projects/旧课/旧课.prj", "[Project]\r\nName=旧课\r\n");
    m_temp.Write("Projects/Documents/letter.txt", "x");
    // Typing letter by letter must ask nothing, even when a partial name matches an existing
    // folder.
    for (const char* typed : {"D", "Do", "Documents"})
        m_wizard.projectPath.OnNameChanged(typed);
    // A folder that exists but holds no project is refused on Next with the full path in the
    // message; nothing is asked and its file stays.
    const auto refused = m_wizard.Next();
    EXPECT_EQ(refused.message,
              "对不起，目录 " + (m_temp / "Projects/Documents").string() + " 已经存在！\r\n请您重新输入工程名称！");
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(fs::exists(m_temp / "Projects/Documents/letter.txt"));

    // The existing project folder still leaves Next enabled, because the check waits for Next.
    for (const char* typed : {"旧", "旧课"})
        m_wizard.projectPath.OnNameChanged(typed);
    EXPECT_TRUE(m_wizard.GetButtons().next);
    EXPECT_TRUE(m_questions.empty());
    // Answering No: Next fails after exactly one question and the old project stays.
    m_answer = false;
    EXPECT_FALSE(m_wizard.Next().ok);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(fs::exists(m_temp / "Projects/旧课/旧课.prj"));
    // Answering Yes: Next succeeds after a second question and the old folder is removed.
    m_answer = true;
    EXPECT_TRUE(m_wizard.Next().ok);
    EXPECT_EQ(m_questions.size(), 2u);
    EXPECT_FALSE(fs::exists(m_temp / "Projects/旧课"));
}

TEST_F(Wizard, FinishConfirmsEveryPageFirst)
{
    m_wizard.projectPath.OnNameChanged("课");
    m_wizard.courseInfo.SetCourseName("网络");
    m_wizard.courseInfo.SetTeacherName("王老师");
    m_wizard.pptPath.SetPath(m_deck);
    ASSERT_TRUE(m_wizard.GetButtons().finish);
    // Four Next calls take the wizard from step 0 to the last step, 4.
    for (int step = 0; step < 4; ++step)
        ASSERT_TRUE(m_wizard.Next().ok);
    // The project folder appears only after page 0 was passed, so Finish must check page 0 again.
    fs::create_directories(m_temp / "Projects/课/old");
    m_temp.Write("Projects/课/old/x.txt", "x");
    // Finish refuses, reports page 0 and moves the wizard there; the folder holds no project, so
    // clearing it is never offered and its file stays.
    const auto refused = m_wizard.Finish();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.page, 0);
    EXPECT_EQ(m_wizard.GetStep(), 0) << "the page that failed shows";
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(fs::exists(m_temp / "Projects/课/old/x.txt"));
}

TEST(ProjectSettingsDialog, ApplyChecksEveryTabAndCompletesATemplateProject)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const std::string deck = Testing::MakeSavedShow(temp / "slides", "show", {"一"}).string();
    // The template project has only its name and course, no slide file, so the slide tab cannot
    // pass Apply yet.
    temp.Write("V5/Template.prj", "[Project]\r\nName=Template\r\n[Course]\r\nName=网络\r\nTeacherName=王老师\r\n");
    CProjectSetting ps;
    ps.LoadFromFile(temp / "V5/Template.prj");

    CProjectSettingsDlgLogic dialog;
    int changes = 0;
    // Counts every call, so the test can see that an edit announced a change of the buttons.
    dialog.onButtonsChanged = [&] { ++changes; };
    // Given no devices, each list holds only its default entry; the applied setting is later
    // expected to name the default video device.
    dialog.sourceSetting.LoadDevices(CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Video, {}),
                                     CSourceSettingSheetLogic::DeviceEntries(CaptureKind::Audio, {}));
    dialog.SetProjectSetting(ps);
    // Right after SetProjectSetting nothing is changed: Apply is off and the first tab shows.
    EXPECT_FALSE(dialog.IsApplyEnabled());
    EXPECT_EQ(dialog.GetCurrentTab(), 0);
    dialog.SelectTab(CProjectSettingsDlgLogic::tabInformation);
    dialog.information.SetField(CInformationSheetLogic::Title, "标题");
    EXPECT_TRUE(dialog.IsApplyEnabled());
    EXPECT_GT(changes, 0);

    // Apply checks every tab, not only the visible one: it refuses with the slide message, names
    // the slide tab, and writes no slide folder.
    const auto refused = dialog.Apply();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "对不起，请您选择幻灯片文件！");
    EXPECT_EQ(refused.page, CProjectSettingsDlgLogic::tabPPTPath);
    EXPECT_FALSE(fs::exists(temp / "V5/ppt"));

    // With a deck chosen Apply succeeds, turns itself off, fills the setting, writes the converted
    // slides and CourseInfo.js beside the .prj, and saves the .prj, as the reread shows.
    dialog.pptPath.SetPath(deck);
    const auto applied = dialog.Apply();
    ASSERT_TRUE(applied.ok) << applied.message;
    EXPECT_FALSE(dialog.IsApplyEnabled());
    const CProjectSetting& done = dialog.GetProjectSetting();
    EXPECT_EQ(done.PPTFile, deck);
    EXPECT_EQ(done.Title, "标题");
    EXPECT_EQ(done.VideoDevice, "(默认的视频设备)");
    EXPECT_TRUE(fs::exists(temp / "V5/ppt/frame.htm"));
    EXPECT_TRUE(fs::exists(temp / "V5/CourseInfo/CourseInfo.js"));
    CProjectSetting reread;
    reread.LoadFromFile(temp / "V5/Template.prj");
    EXPECT_EQ(reread.PPTFile, deck);
    EXPECT_EQ(reread.sOutputStreamFile, done.sOutputStreamFile);

    // The next Apply changes the project in place; a changed slide date asks first.
    std::vector<std::string> asked;
    // Records each question and answers No.
    dialog.askYesNo = [&](const std::string& prompt) {
        asked.push_back(prompt);
        return false;
    };
    // A stored date 100 lower than the deck's makes the deck look modified since it was imported.
    CProjectSetting older = done;
    older.PPTFileLastModified -= 100;
    dialog.SetProjectSetting(older);
    dialog.courseInfo.SetCourseName("新课");
    // Apply asks once; the No keeps the old date, so the slides are not imported again, while the
    // course name edit is still applied.
    ASSERT_TRUE(dialog.Apply().ok);
    EXPECT_EQ(asked, (std::vector<std::string>{"系统检测到PPT文件已经被修改，要重新导入PPT文件吗？"}));
    EXPECT_EQ(dialog.GetProjectSetting().CourseName, "新课");
    EXPECT_EQ(dialog.GetProjectSetting().PPTFileLastModified, older.PPTFileLastModified);
}

TEST(ProjectDialog, RecentRowsOpenTheirOwnProjectFile)
{
    CProjectDlgLogic dialog;
    // The empty entry is skipped, leaving two rows; each row shows the file's stem and the folder
    // above the project's own folder.
    dialog.UpdateRecentFilesUI({"/D/P/Lec1/Lec1.prj", "", "/D/C/V5/Template.prj"});
    ASSERT_EQ(dialog.GetRecentRows().size(), 2u);
    EXPECT_EQ(dialog.GetRecentRows()[0].name, "Lec1");
    EXPECT_EQ(dialog.GetRecentRows()[0].folder, "/D/P");
    EXPECT_EQ(dialog.GetRecentRows()[1].name, "Template");
    EXPECT_EQ(dialog.GetRecentRows()[1].folder, "/D/C");
    // Rows are chosen by row index, so row 1 opens the third entry's path; an index past the rows
    // returns false.
    ASSERT_TRUE(dialog.ChooseRecent(1));
    EXPECT_EQ(dialog.sProjectPath, "/D/C/V5/Template.prj");
    EXPECT_EQ(dialog.rtResult, CProjectDlgLogic::rtOpenProject);
    EXPECT_FALSE(dialog.ChooseRecent(2));

    // BeginShow clears the result and the path left from the previous choice.
    dialog.BeginShow();
    EXPECT_EQ(dialog.rtResult, 0);
    EXPECT_EQ(dialog.sProjectPath, "");
    // A negative new-project index is refused; index 0 is a realtime new project.
    EXPECT_FALSE(dialog.ChooseNewProject(-1));
    ASSERT_TRUE(dialog.ChooseNewProject(0));
    EXPECT_EQ(dialog.rtResult, CProjectDlgLogic::rtNewProject);
    EXPECT_EQ(dialog.ptResult, CProjectDlgLogic::ptRealtime);
    dialog.EndWith(true, false);
    EXPECT_TRUE(dialog.bResult);
    EXPECT_FALSE(dialog.bShowProjectDlg);
    // An empty file name is refused; any other path is stored as it is.
    EXPECT_FALSE(dialog.ChooseFile(""));
    EXPECT_TRUE(dialog.ChooseFile("/x/a.prj"));
    EXPECT_EQ(dialog.sProjectPath, "/x/a.prj");
}

TEST(ProjectDialog, ModesShowTheirTabs)
{
    // Each case gives a mode, which of the three tabs show, whether the box shows, the caption and
    // the tab selected first.
    const struct {
        int mode;
        bool tabs[3];
        bool box;
        const char* caption;
        int first;
    } cases[] = {
        {1, {true, false, false}, false, "新建工程", 0},
        {2, {false, true, true}, false, "打开工程", 1},
        {3, {true, true, true}, true, "新建工程", 0},
    };
    for (const auto& c : cases) {
        const auto layout = CProjectDlgLogic::LayoutOf(c.mode);
        for (int tab = 0; tab < 3; ++tab)
            EXPECT_EQ(layout.tabs[tab], c.tabs[tab]) << c.mode << " " << tab;
        EXPECT_EQ(layout.showBox, c.box);
        EXPECT_EQ(layout.caption, c.caption);
        EXPECT_EQ(layout.firstTab, c.first);
    }
}

TEST(PlacedWindows, PickerAndMessageBoxStayOnTheScreen)
{
    const ScreenRect display{0, 0, 1024, 768};
    // The widest item is 120 and the three rows total 60; the list comes out 147 by 82, 27 wider
    // and 22 higher.
    const ScreenRect list = CChooseCursorDlgLogic::ListSize({{0, 0, 80, 20}, {0, 20, 120, 20}, {0, 40, 90, 20}});
    EXPECT_EQ(list.width, 147);
    EXPECT_EQ(list.height, 82);
    // At (300, 700) the list fits across (300 + 147 = 447), and its top is 700 - 82 = 618.
    const ScreenRect picker = CChooseCursorDlgLogic::PickerRect(300, 700, list, display);
    EXPECT_EQ(picker.x, 300);
    EXPECT_EQ(picker.y, 618);
    // Near the right edge x is pulled in to 1024 - 147 = 877; 50 - 82 would be -32, and the top is
    // held at 0.
    EXPECT_EQ(CChooseCursorDlgLogic::PickerRect(1000, 50, list, display).x, 1024 - 147);
    EXPECT_EQ(CChooseCursorDlgLogic::PickerRect(1000, 50, list, display).y, 0);
    // Choice 3 gives index 2, one less; 0 means the picker closed without a choice, and the
    // current index 1 is kept.
    EXPECT_EQ(CChooseCursorDlgLogic::PointerIndexAfter(3, 1), 2);
    EXPECT_EQ(CChooseCursorDlgLogic::PointerIndexAfter(0, 1), 1) << "closed without a choice";

    // Centred over the owner: 100 + (400 - 200) / 2 = 200 across and 100 + (300 - 100) / 2 = 200
    // down.
    const ScreenRect box = CMsgBoxExLogic::CentreOver({100, 100, 400, 300}, 200, 100, display);
    EXPECT_EQ(box.x, 200);
    EXPECT_EQ(box.y, 200);
    // Over the whole display: (1024 - 300) / 2 = 362 and (768 - 120) / 2 = 324.
    const ScreenRect full = CMsgBoxExLogic::CentreOver(display, 300, 120, display);
    EXPECT_EQ(full.x, 362);
    EXPECT_EQ(full.y, 324);
    // Centring gives x -50 + (100 - 200) / 2 = -100, held at 0; y 700 would end at 800, past 768,
    // so it moves up to 768 - 100 = 668.
    const ScreenRect edge = CMsgBoxExLogic::CentreOver({-50, 700, 100, 100}, 200, 100, display);
    EXPECT_EQ(edge.x, 0);
    EXPECT_EQ(edge.y, 668);
}
