// ctest-labels: courseserver
#include "coursestore/CourseProjectFile.h"
#include "coursestore/CourseSession.h"
#include "coursestore/SiteTemplates.h"
#include "foundation/Exception.h"
#include "foundation/FaultPoint.h"
#include "coursestore/SqliteConnection.h"
#include "foundation/StringUtil.h"
#include "foundation/ThreadCallBackBasic.h"
#include "foundation/tests/support/FlushOrderRecorder.h"
#include "foundation/tests/support/ReadOnlyFolder.h"

#include "support/SessionKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Tamrovel::CRunException;
using Answer = Tamrovel::MessageAnswer;
using Buttons = Tamrovel::MessageButtons;
using Icon = Tamrovel::MessageIcon;

namespace {

// The course Id the fake server knows; it starts every line of the server's check log, as in
// "101,264,...".
constexpr long CourseId = 101;

// A course tree: 课程简介 (leaf, page named like it), 教学团队 (leaf, general page), an unselected
// 教学资源 whose selected child 课件 must not appear, and 教学内容 with two leaves.
std::vector<InitialNode> InitialTree()
{
    // Nodes link by index: the second and third fields are FirstChild and NextSibling, -1 for
    // none. The top level runs 0, 1, 2, 4; node 2 is unselected, so its child 3 is skipped
    // although selected, and node 4 holds 5 then 6.
    std::vector<InitialNode> nodes(7);
    nodes[0] = {"课程简介", -1, 1, "", true};
    nodes[1] = {"教学团队", -1, 2, "通用页面", true};
    nodes[2] = {"教学资源", 3, 4, "", false};
    nodes[3] = {"课件", -1, -1, "通用页面", true};
    nodes[4] = {"教学内容", 5, -1, "", true};
    nodes[5] = {"第一章", -1, 6, "通用页面", true};
    nodes[6] = {"第二章", -1, -1, "通用页面", true};
    return nodes;
}

// Returns the text of the CRunException the work throws, or an empty string when it throws none;
// any other exception escapes and fails the test.
std::string ErrorText(const std::function<void()>& work)
{
    try {
        work();
    } catch (const CRunException& failure) {
        return failure.what();
    }
    return "";
}

// Each test gets its own kit (fake server, SysData and projects folder), a scripted prompt that
// records what it was asked, and the parameters of one new course.
class CourseSessionTest : public ::testing::Test {
protected:
    CourseSessionTest()
    {
        params.Course = {CourseId, "大学物理", "王老师"};
        params.ProjectName = "大学物理";
        // The course folder is proposed under the kit's projects folder from the project name, so
        // ProjectPath and the kit's folders agree.
        params.CourseFolder = CCourseFolder::ProposeCourseFolder(kit.ProjectsFolder(), "大学物理");
        params.InitialNodes = InitialTree();
        params.TemplateName = CSessionKit::Template;
    }

    fs::path ProjectPath() const { return CCourseFolder::MakeProjectPath(params.CourseFolder, params.ProjectName); }

    void CreateCourse()
    {
        // The creating session is dropped at once, so every test opens the course afterwards
        // through a new session, as a later start would.
        CCourseSession session(ProjectPath(), &kit.AppInfo(), &prompt);
        session.Create(params);
    }

    // The server wants the password when the course opens (and says when it is still the initial one).
    void AskPasswordAtOpening(bool initialPassword)
    {
        kit.SetCourseValue(CourseId, "AskPassword", "1");
        kit.SetCourseValue(CourseId, "InitialPassword", initialPassword ? "1" : "0");
    }

    std::unique_ptr<CCourseSession> OpenSession()
    {
        // The session is returned even when Open fails, with the result kept in opened, so a test
        // can check both the outcome and what the prompt recorded.
        auto session = std::make_unique<CCourseSession>(ProjectPath(), &kit.AppInfo(), &prompt);
        opened = session->Open();
        return session;
    }

    std::vector<std::string> Children(CCourseSession& session, int parentId)
    {
        std::vector<BookNodeInfo> rows;
        // Titles of the direct children of a row, in the order GetChildren gives them.
        session.GetDatabase().GetChildren(parentId, rows);
        std::vector<std::string> titles;
        for (const auto& row : rows)
            titles.push_back(row.Title);
        return titles;
    }

    std::string ReadDataInfo() const { return ReadBytes(CCourseFolder(ProjectPath()).GetDataInfoPath()); }

    CSessionKit kit;
    CFakeSessionPrompt prompt;
    NewCourseParams params;
    bool opened = false;
};

}  // namespace

TEST_F(CourseSessionTest, CreatesACourseFromSysDataWithItsInitialSections)
{
    // The course root is the projects folder plus the project name; creation fills it with the
    // site folders beside the course folder.
    const fs::path root = kit.ProjectsFolder() / "大学物理";
    // The application website of the same course may be there already.
    fs::create_directories(root / "申报网站");
    WriteBytes(root / "申报网站" / "申报.dcp", "kept");
    // Creating must keep a file that was already in 申报网站 and not replace the folder.
    CreateCourse();
    EXPECT_EQ(ReadBytes(root / "申报网站" / "申报.dcp"), "kept");
    for (const char* name : {"课程网站", "申报网站", "合成"})
        EXPECT_TRUE(fs::is_directory(root / name)) << name;
    const CCourseFolder folder(ProjectPath());
    EXPECT_TRUE(fs::is_regular_file(folder.GetDatabasePath()));
    // Every sub-folder of the template's "eht" lands in NodeResource, its Skin/Css beside it.
    const fs::path eht = kit.SysData() / "Templates" / CSessionKit::Template / "eht";
    for (const auto& entry : fs::directory_iterator(eht)) {
        if (entry.is_directory()) {
            EXPECT_TRUE(fs::is_directory(folder.GetNodeResourceFolder() / entry.path().filename()));
        }
    }
    EXPECT_TRUE(fs::exists(folder.GetDataFolder() / "Courseware" / "Css" / "Site.css"));

    CCourseProjectFile project;
    project.SetFileName(ProjectPath());
    ASSERT_TRUE(project.Read());
    EXPECT_EQ(project.GetCourseInfo().Name, "大学物理");
    EXPECT_EQ(project.GetTemplateName(), CSessionKit::Template);
    EXPECT_EQ(prompt.openStatusBoxes, 0);
    // Create reports its three stages as status lines and leaves no status box open.
    EXPECT_EQ(prompt.statusTexts,
              (std::vector<std::string>{"正在建立数据文件...", "正在记录课程信息...", "正在建立初始栏目..."}));

    auto session = OpenSession();
    ASSERT_TRUE(opened);
    CBookDatabase& database = session->GetDatabase();
    // The first three rows hold the school, the course name and the teacher, taken from the kit
    // and from params.
    EXPECT_EQ(database.GetNode(1).Title, CSessionKit::School);
    EXPECT_EQ(database.GetNode(2).Title, "大学物理");
    EXPECT_EQ(database.GetNode(3).Title, "王老师");
    // Only selected nodes become rows, in sibling order; 教学资源 and its child 课件 are absent, which
    // GetNodeByTitle shows by Id -1.
    EXPECT_EQ(Children(*session, 3), (std::vector<std::string>{"课程简介", "教学团队", "教学内容"}));
    const BookNodeInfo content = database.GetNodeByTitle("教学内容");
    EXPECT_EQ(content.Type, NodeContentNone);
    EXPECT_EQ(Children(*session, content.Id), (std::vector<std::string>{"第一章", "第二章"}));
    EXPECT_EQ(database.GetNodeByTitle("课件").Id, -1);
    // Leaves get their page; the page named like the title when none is given.
    const BookNodeInfo intro = database.GetNodeByTitle("课程简介");
    EXPECT_EQ(intro.Type, NodeContentPage);
    EXPECT_TRUE(fs::exists(folder.GetNodeResourceFolder() / ("N" + std::to_string(intro.Id)) / "Content.htm"));
}

TEST_F(CourseSessionTest, OpensChecksPeriodicallyAndClosesWithItsStatistics)
{
    CreateCourse();
    prompt.statusTexts.clear();
    kit.SetCourseValue(CourseId, "AskPassword", "1");
    // The first password is wrong, so the dialog comes back once with the error message and the
    // second password opens the course; each attempt adds a 正在验证密码... status and a passwordCourses
    // entry.
    prompt.passwords = {"wrong", "secret1"};
    auto session = OpenSession();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(session->IsOpen());
    EXPECT_EQ(prompt.MessageTexts(), (std::vector<std::string>{"密码错误，请您重新输入!"}));
    EXPECT_EQ(prompt.messages[0].caption, "错误");
    EXPECT_EQ(prompt.messages[0].icon, Icon::Error);
    EXPECT_EQ(prompt.statusTexts,
              (std::vector<std::string>{"正在读取课程信息...", "正在连接课程数据库...", "正在验证课程信息...",
                                        "正在验证密码...", "正在验证密码...", "正在检查模板文件..."}));
    ASSERT_EQ(prompt.passwordCourses.size(), 2u);
    EXPECT_EQ(prompt.passwordCourses[0].Name, "大学物理");
    EXPECT_EQ(prompt.openStatusBoxes, 0);
    // The opening check carried the counts of the database (no DataInfo.dti yet), no changes.
    auto log = kit.CheckLog();
    ASSERT_EQ(log.size(), 2u);
    // With no DataInfo.dti yet, the changes field of the opening line is -1 and the counts come
    // from the database, 5 here.
    EXPECT_EQ(log[0].substr(0, 13), "101,264,5,-1,");
    EXPECT_TRUE(log[0].ends_with(",0"));
    EXPECT_TRUE(log[1].ends_with(",1"));

    // A periodic check adds one log line; the three MarkChanged calls then reach the server in the
    // close line as its change count of 3.
    EXPECT_TRUE(session->CheckPeriodically());
    for (int i = 0; i < 3; ++i)
        session->MarkChanged();
    const double size = session->GetDatabase().GetTotalSize();
    EXPECT_TRUE(session->Close());
    EXPECT_FALSE(session->IsOpen());
    EXPECT_EQ(session->GetOpenDatabase(), nullptr);
    log = kit.CheckLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "101,8,-1,-1,-1.000000,1");
    EXPECT_EQ(log[3], "101,520,5,3," + Tamrovel::FormatText("%f", size) + ",1");
    EXPECT_EQ(prompt.statusTexts.back(), "正在关闭课程...");
    EXPECT_EQ(prompt.openStatusBoxes, 0);
    // After a close the server accepted, DataInfo.dti holds the counts, -1 for the changes, and
    // the total size written with %f, the same text as the log line.
    EXPECT_EQ(ReadDataInfo(), "5,-1," + Tamrovel::FormatText("%f", size));
    // A second Close on a closed session still returns true.
    EXPECT_TRUE(session->Close());
}

TEST_F(CourseSessionTest, ChangesWithoutTheServerAreSentAtTheNextOpening)
{
    CreateCourse();
    auto session = OpenSession();
    ASSERT_TRUE(opened);
    for (int i = 0; i < 3; ++i)
        session->MarkChanged();
    // The server refuses at close; the three changes stay pending in DataInfo.dti as "5,3,..." and
    // the failure is only a status line held for 1000 ms.
    kit.SetCourseValue(CourseId, "Refuse", "4");
    EXPECT_TRUE(session->Close());
    // No message box at close: the failure is a status line held for a second.
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(prompt.statusTexts.back(), "更新服务器信息失败。");
    EXPECT_EQ(prompt.heldMilliseconds, 1000);
    EXPECT_TRUE(ReadDataInfo().starts_with("5,3,"));

    kit.SetCourseValue(CourseId, "Refuse", "0");
    session = OpenSession();
    ASSERT_TRUE(opened);
    // The next opening sends the pending count 3 in its first field after the counts.
    EXPECT_TRUE(kit.CheckLog().back().starts_with("101,264,5,3,"));
}

TEST_F(CourseSessionTest, StatisticsWithoutThreeFieldsAreCountedFromTheDatabase)
{
    CreateCourse();
    // A DataInfo.dti with two fields instead of three is not used; the counts come from the
    // database and the changes field is -1.
    WriteBytes(CCourseFolder(ProjectPath()).GetDataInfoPath(), "9,3");
    auto session = OpenSession();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(kit.CheckLog().back().starts_with("101,264,5,-1,"));
}

TEST_F(CourseSessionTest, ATemplateWithoutPageFoldersStillMakesACourse)
{
    const fs::path templates = kit.SysData() / "Templates";
    // A template with only Skin/Css and no eht folder: creation makes an empty NodeResource, still
    // copies the css, and with no initial nodes skips that stage's status.
    fs::create_directories(templates / "无页面" / "Skin");
    fs::copy(templates / CSessionKit::Template / "Skin" / "Css", templates / "无页面" / "Skin" / "Css");
    params.TemplateName = "无页面";
    params.InitialNodes.clear();
    CreateCourse();
    EXPECT_TRUE(fs::is_empty(CCourseFolder(ProjectPath()).GetNodeResourceFolder()));
    EXPECT_TRUE(fs::exists(CCourseFolder(ProjectPath()).GetDataFolder() / "Courseware" / "Css" / "Site.css"));
    EXPECT_EQ(std::count(prompt.statusTexts.begin(), prompt.statusTexts.end(), "正在建立初始栏目..."), 0);
}

// A template name the disk has no room for is told as the full disk, with the course's folder;
// the project file and the session keep the old name.
TEST_F(CourseSessionTest, ATemplateNameTheDiskHasNoRoomForIsToldAsAFullDisk)
{
    CreateCourse();
    auto session = OpenSession();
    ASSERT_TRUE(opened);
    const std::string before = ReadBytes(ProjectPath());
    // The fault seam makes the file step of storing the name fail as a full disk; Disarm
    // afterwards keeps the rest of the test clean.
    Tamrovel::Fault::Arm(1, Tamrovel::Fault::Action::NoSpace);
    try {
        session->SetTemplateName("新模板");
        ADD_FAILURE() << "the name was stored on a full disk";
    } catch (const CNoSpaceException& error) {
        // The full-disk message names the folder that holds the project file.
        EXPECT_EQ(error.Message(), CNoSpaceException(ProjectPath().parent_path()).Message());
    }
    Tamrovel::Fault::Disarm();
    // The session keeps the old name, matching the untouched project file.
    EXPECT_EQ(session->GetTemplateName(), CSessionKit::Template);
    EXPECT_EQ(ReadBytes(ProjectPath()), before);
}

TEST_F(CourseSessionTest, AnInitialPasswordIsOfferedForChange)
{
    CreateCourse();
    AskPasswordAtOpening(true);
    prompt.passwords = {"secret1"};
    prompt.answers = {Answer::Ok};
    // The first change attempt gives a wrong old password and fails with a message; the second
    // succeeds, so there are three messages and two 正在修改密码... statuses.
    prompt.changes = {std::pair<std::string, std::string>{"wrong", "newpass1"},
                      std::pair<std::string, std::string>{"secret1", "newpass1"}};
    auto session = OpenSession();
    ASSERT_TRUE(opened);
    ASSERT_EQ(prompt.messages.size(), 3u);
    EXPECT_EQ(prompt.messages[0].text, "您的密码为初始密码，我们推荐您更改密码，以保证您课程的安全！\n您要修改密码吗？");
    EXPECT_EQ(prompt.messages[0].caption, "提示");
    EXPECT_EQ(prompt.messages[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(prompt.messages[0].icon, Icon::Question);
    EXPECT_EQ(prompt.messages[1].text, "修改密码失败，请检查原密码输入是否正确！");
    EXPECT_EQ(prompt.messages[1].icon, Icon::Error);
    EXPECT_EQ(prompt.messages[2].text, "密码已修改，请您牢记！");
    EXPECT_EQ(prompt.messages[2].icon, Icon::Information);
    // The server stores the digest of the new password and clears the initial-password flag.
    EXPECT_EQ(kit.GetCourseValue(CourseId, "Password"), PasswordDigest("newpass1"));
    EXPECT_EQ(kit.GetCourseValue(CourseId, "InitialPassword"), "0");
    EXPECT_EQ(std::count(prompt.statusTexts.begin(), prompt.statusTexts.end(), "正在修改密码..."), 2);
}

TEST_F(CourseSessionTest, DecliningThePasswordChangeKeepsTheCourseOpening)
{
    CreateCourse();
    AskPasswordAtOpening(true);
    // No answer is scripted, and the test expects the offer to be declined: no change dialog, the
    // old digest kept and the course still open.
    prompt.passwords = {"secret1"};
    auto session = OpenSession();
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompt.passwordChangeDialogs, 0);
    EXPECT_EQ(kit.GetCourseValue(CourseId, "Password"), PasswordDigest("secret1"));
}

TEST_F(CourseSessionTest, AServerRenameReachesTheProjectFileAndTheFixedRows)
{
    CreateCourse();
    // The server's name and teacher differ from the project file; opening copies them into the
    // project file and rows 2 and 3, and keeps the template name.
    kit.SetCourseValue(CourseId, "Name", "大学物理（上）");
    kit.SetCourseValue(CourseId, "Teacher", "王教授");
    prompt.passwords = {"secret1"};
    auto session = OpenSession();
    ASSERT_TRUE(opened);
    EXPECT_EQ(prompt.passwordCourses.size(), 1u);
    EXPECT_EQ(session->GetCourseInfo().Name, "大学物理（上）");
    CCourseProjectFile project;
    project.SetFileName(ProjectPath());
    ASSERT_TRUE(project.Read());
    EXPECT_EQ(project.GetCourseInfo().Name, "大学物理（上）");
    EXPECT_EQ(project.GetCourseInfo().TeacherName, "王教授");
    EXPECT_EQ(project.GetTemplateName(), CSessionKit::Template);
    EXPECT_EQ(session->GetDatabase().GetNode(1).Title, CSessionKit::School);
    EXPECT_EQ(session->GetDatabase().GetNode(2).Title, "大学物理（上）");
    EXPECT_EQ(session->GetDatabase().GetNode(3).Title, "王教授");
}

TEST_F(CourseSessionTest, ServerStoppedRetryThenCancel)
{
    CreateCourse();
    kit.StopServer();
    // With the server down, each failure asks Retry or Cancel; Retry tries again, Cancel ends the
    // opening, so exactly two messages.
    prompt.answers = {Answer::Retry, Answer::Cancel};
    auto session = OpenSession();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(session->IsOpen());
    ASSERT_EQ(prompt.messages.size(), 2u);
    for (const auto& message : prompt.messages) {
        EXPECT_EQ(message.caption, "错误");
        EXPECT_EQ(message.buttons, Buttons::RetryCancel);
        EXPECT_FALSE(message.text.empty());
    }
    EXPECT_EQ(prompt.openStatusBoxes, 0);
}

TEST_F(CourseSessionTest, PeriodicCheckWithTheServerGoneRetriesThenGivesUp)
{
    CreateCourse();
    auto session = OpenSession();
    ASSERT_TRUE(opened);
    kit.StopServer();
    prompt.answers = {Answer::Retry, Answer::Cancel};
    // The check returns false after Retry then Cancel; closing afterwards shows nothing and keeps
    // the one change pending in DataInfo.dti.
    EXPECT_FALSE(session->CheckPeriodically());
    EXPECT_EQ(prompt.messages.size(), 2u);
    // Closing without the server shows nothing and keeps the count.
    prompt.messages.clear();
    session->MarkChanged();
    EXPECT_TRUE(session->Close());
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(ReadDataInfo().starts_with("5,1,"));
}

TEST_F(CourseSessionTest, AServerThatRefusesTheCourse)
{
    CreateCourse();
    const struct {
        const char* code;
        const char* text;
        Buttons buttons;
    } cases[] = {
        {"8", "对不起，无此课程或此课程未获得授权，请您与系统管理员联系！", Buttons::RetryCancel},
        {"17", "对不起，多人无法同时使用本课程！", Buttons::RetryCancel},
        {"4", "对不起，无法打开服务器端数据库，请您与系统管理员联系！", Buttons::RetryCancel},
        {"16", "与服务器的连接意外中断，请您重新打开课程。", Buttons::Ok},
    };
    // Each refusal code ends the opening with one error message; code 16 is the one shown with Ok
    // only instead of Retry and Cancel.
    for (const auto& c : cases) {
        kit.SetCourseValue(CourseId, "Refuse", c.code);
        prompt.messages.clear();
        auto session = OpenSession();
        EXPECT_FALSE(opened) << c.code;
        ASSERT_EQ(prompt.messages.size(), 1u) << c.code;
        EXPECT_EQ(prompt.messages[0].text, c.text);
        EXPECT_EQ(prompt.messages[0].caption, "错误");
        EXPECT_EQ(prompt.messages[0].buttons, c.buttons);
    }
}

TEST_F(CourseSessionTest, CancelledPasswordDialogEndsTheOpening)
{
    CreateCourse();
    AskPasswordAtOpening(false);
    // A nullopt answer stands for the cancelled dialog; after the wrong password's message the
    // opening ends without another.
    prompt.passwords = {"wrong", std::nullopt};
    auto session = OpenSession();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompt.MessageTexts(), (std::vector<std::string>{"密码错误，请您重新输入!"}));
}

TEST_F(CourseSessionTest, ServerFailuresDuringThePasswordDialog)
{
    CreateCourse();
    AskPasswordAtOpening(false);
    // The first answer meets a busy course: Retry brings the dialog back.
    prompt.onPasswordDialog = [this](int dialog) { kit.SetCourseValue(CourseId, "Refuse", dialog == 0 ? "17" : "0"); };
    prompt.passwords = {"secret1", "secret1"};
    prompt.answers = {Answer::Retry};
    auto session = OpenSession();
    EXPECT_TRUE(opened);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, "对不起，多人无法同时使用本课程！");
    EXPECT_EQ(prompt.messages[0].buttons, Buttons::RetryCancel);
    session.reset();

    // A session the server no longer knows ends the check with its own message.
    prompt.messages.clear();
    // Code 16 during the dialog ends the check with the connection message and Ok only, and the
    // opening fails.
    prompt.onPasswordDialog = [this](int) { kit.SetCourseValue(CourseId, "Refuse", "16"); };
    prompt.passwords = {"secret1"};
    session = OpenSession();
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, "与服务器的连接意外中断，请您重新打开课程。");
    EXPECT_EQ(prompt.messages[0].caption, "错误");
    EXPECT_EQ(prompt.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(prompt.openStatusBoxes, 0);
}

TEST_F(CourseSessionTest, AnAddressOfAnotherSchemeIsShownNotRewritten)
{
    CreateCourse();
    kit.SetSysInfo("ServerURL", "https://127.0.0.1:1/");
    auto session = OpenSession();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompt.MessageTexts(),
              (std::vector<std::string>{
                  "服务器地址“https://127.0.0.1:1/”不是以“http://”开头的地址，请您重新设置服务器地址。"}));
}

TEST_F(CourseSessionTest, OpeningFailuresThrowTheirTexts)
{
    // The checks run in order: a missing project file first, then a missing database, then a
    // project file whose course is invalid, each with its own text.
    EXPECT_EQ(ErrorText([&] { OpenSession(); }), "找不到课程文件，该课程可能已被移动或删除!");
    CreateCourse();
    const CCourseFolder folder(ProjectPath());
    fs::rename(folder.GetDatabasePath(), folder.GetDatabasePath().string() + ".away");
    EXPECT_EQ(ErrorText([&] { OpenSession(); }), "连接课程数据库失败!");
    WriteBytes(ProjectPath(), "[Course]\r\nId=0\r\n");
    EXPECT_EQ(ErrorText([&] { OpenSession(); }), "读取课程文件失败！");
}

TEST_F(CourseSessionTest, AMissingTemplateIsChosenAgain)
{
    CreateCourse();
    fs::rename(kit.SysData() / "Templates" / CSessionKit::Template, kit.SysData() / "Templates" / "新模板");
    // The first opening's template dialog is cancelled, which ends the opening after the warning;
    // the second one picks the renamed template, and the project file stores it.
    prompt.templates = {std::nullopt, "新模板"};
    auto session = OpenSession();
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, "系统检测到课程模板不存在，可能是模板文件夹被更名或移动，\n请您重新选择");
    EXPECT_EQ(prompt.messages[0].icon, Icon::Warning);

    session = OpenSession();
    EXPECT_TRUE(opened);
    CCourseProjectFile project;
    project.SetFileName(ProjectPath());
    ASSERT_TRUE(project.Read());
    EXPECT_EQ(project.GetTemplateName(), "新模板");
}

// A template chosen at the opening that the disk has no room to store is said as the full disk, with
// the course's folder and what follows: the course opens, its project file keeps the old name, and
// the next opening asks again.
TEST_F(CourseSessionTest, ATemplateChosenAtTheOpeningThatTheDiskHasNoRoomForIsSaid)
{
    CreateCourse();
    const std::string before = ReadBytes(ProjectPath());
    fs::rename(kit.SysData() / "Templates" / CSessionKit::Template, kit.SysData() / "Templates" / "新模板");
    prompt.templates = {"新模板"};
    // The fault is armed only after the choice, so the dialog itself runs normally and the store
    // of the name hits the full disk; FailedSteps proves the fault was reached.
    prompt.onTemplateChosen = [] { Tamrovel::Fault::Arm(1, Tamrovel::Fault::Action::NoSpace); };
    auto session = OpenSession();
    EXPECT_GT(Tamrovel::Fault::FailedSteps(), 0);
    Tamrovel::Fault::Disarm();
    EXPECT_TRUE(opened);
    // The first message is the missing-template warning, the second the full-disk text followed by
    // the note that the choice was not saved.
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[1].text, CNoSpaceException(ProjectPath().parent_path()).Message() +
                                           "\n所选的模板没有保存到课程文件中，下次打开课程时将再次请您选择模板。");
    EXPECT_EQ(prompt.messages[1].icon, Icon::Error);
    EXPECT_EQ(ReadBytes(ProjectPath()), before);
    session.reset();

    prompt.onTemplateChosen = nullptr;
    prompt.templates = {std::nullopt};
    session = OpenSession();
    // The unsaved choice makes the next opening ask again; templateDialogs counts across both
    // openings, one each.
    EXPECT_EQ(prompt.templateDialogs, 2) << "asked again at the next opening";
}

// A course this user cannot write opens with a notice that says so, names the place and what is
// left to do; a writable one opens without. A write the teacher tries there fails with the reason
// in Chinese.
TEST_F(CourseSessionTest, ACourseThatCannotBeWrittenIsSaidAtItsOpening)
{
    CreateCourse();
    const auto notices = [&] {
        std::vector<CFakeSessionPrompt::Message> found;
        for (const auto& message : prompt.messages)
            if (message.text.find("不能修改") != std::string::npos)
                found.push_back(message);
        return found;
    };
    {
        auto session = OpenSession();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(notices().empty());
        session->Close();
    }
    Tamrovel::Testing::CReadOnlyFolder readOnly(params.CourseFolder);
    // Some environments cannot make the folder unwritable for this process; the test is skipped
    // with the reason rather than passing falsely.
    if (!readOnly.IsReadOnly())
        GTEST_SKIP() << readOnly.Reason();
    auto session = OpenSession();
    ASSERT_TRUE(opened) << "a course that cannot be written is opened to be read";
    const auto told = notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text,
              "课程“大学物理”不能修改：“" + ProjectPath().string() +
                  "”不能写入（只读，或您没有写入的权限）。\n"
                  "您可以浏览课程的栏目和内容，但不能添加、修改或删除栏目，也不能保存页面。\n"
                  "如需修改，请把整个课程文件夹复制到您可以写入的位置后打开副本，或请管理员给您写入的权限。");
    EXPECT_EQ(told[0].caption, "提示");
    EXPECT_EQ(told[0].icon, Icon::Warning);
    EXPECT_FALSE(Children(*session, CBookDatabase::RootId).empty()) << "the course reads";

    CBookDatabase& database = session->GetDatabase();
    // A write on the read-only course fails and the database's last error gives the path and the
    // reason in Chinese.
    EXPECT_FALSE(database.SetSize(CBookDatabase::RootId, 1.0));
    EXPECT_EQ(database.GetLastError(), "数据库“" + CCourseFolder(ProjectPath()).GetDatabasePath().string() +
                                           "”操作失败：数据库文件不能写入（只读，或您没有写入的权限）。");
    EXPECT_TRUE(session->Close());
}

TEST_F(CourseSessionTest, AFailedCreateTakesBackWhatItMade)
{
    const fs::path css = kit.SysData() / "Templates" / CSessionKit::Template / "Skin" / "Css";
    // With the template's Css away, creation fails at the copy and removes everything it made, up
    // to the projects folder itself.
    fs::rename(css, css.string() + ".away");
    EXPECT_EQ(ErrorText([&] { CreateCourse(); }), "拷贝Css失败！");
    EXPECT_FALSE(fs::exists(kit.ProjectsFolder()));
    fs::rename(css.string() + ".away", css);

    // The folder the wizard made stays; the course can be made in it now.
    fs::create_directories(params.CourseFolder);
    // An index past the seven nodes makes the initial sections fail; the course folder made
    // beforehand stays and ends empty, and the site folder 合成 is gone.
    params.InitialNodes[4].FirstChild = 99;
    EXPECT_EQ(ErrorText([&] { CreateCourse(); }), "建立初始栏目失败!");
    EXPECT_TRUE(fs::is_directory(params.CourseFolder));
    EXPECT_TRUE(fs::is_empty(params.CourseFolder));
    EXPECT_FALSE(fs::exists(kit.ProjectsFolder() / "大学物理" / "合成"));

    params.InitialNodes[4].FirstChild = 5;
    CreateCourse();
    EXPECT_TRUE(fs::exists(ProjectPath()));
    // A second course never lands on the first one.
    EXPECT_EQ(ErrorText([&] { CreateCourse(); }), "课程文件夹中已经有课程，请您重新选择课程文件夹！");
    EXPECT_TRUE(fs::exists(ProjectPath()));
}

TEST_F(CourseSessionTest, NamesCp936CannotHoldAreRefusedWithTheirCharacters)
{
    const struct {
        CourseInfo course;
        std::string text;
    } cases[] = {
        {{CourseId, "物理😀实验😀", "王老师"},
         "记录课程信息失败!\n课程名称“物理😀实验😀”含有无法保存的字符：😀，请修改后重试。"},
        {{CourseId, "大学物理", "王𠀀𠀁"}, "记录课程信息失败!\n教师姓名“王𠀀𠀁”含有无法保存的字符：𠀀 𠀁，请修改后重试。"},
        {{CourseId, "大学物理", "王\xff"},
         "记录课程信息失败!\n教师姓名“王\\xFF”含有无法保存的字符：\\xFF，请修改后重试。"},
    };
    for (const auto& test : cases) {
        params.Course = test.course;
        EXPECT_EQ(ErrorText([&] { CreateCourse(); }), test.text);
        // A refused name leaves neither the site folders nor the project file.
        EXPECT_FALSE(fs::exists(kit.ProjectsFolder() / "大学物理" / "合成"));
        EXPECT_FALSE(fs::exists(ProjectPath()));
    }
}

TEST_F(CourseSessionTest, CreateFailureTexts)
{
    const struct {
        std::function<void()> arrange;
        const char* text;
    } cases[] = {
        {[this] {
             fs::create_directories(kit.ProjectsFolder());
             WriteBytes(kit.ProjectsFolder() / "大学物理", "a file where the course root goes");
         },
         "创建课程文件夹失败!"},
        {[this] { fs::rename(kit.SysData() / "Data", kit.SysData() / "Data.away"); }, "拷贝初始数据失败！"},
        {[this] { params.TemplateName = "../简约蓝"; }, "拷贝Skin文件夹失败！"},
        {[this] { params.Course.Id = 0; }, "记录课程信息失败!"},
        {[this] { fs::remove(kit.SysData() / "Data" / "DataBase" / "KTCourse.mdb"); }, "打开课程数据库失败！"},
        {[this] {
             CSqliteConnection connection;
             connection.Open(kit.SysData() / "Data" / "DataBase" / "KTCourse.mdb");
             // Deleting the Book row with Id 2 from the shipped database makes the creation's
             // database write fail; row 2 is the one that gets the course name.
             connection.ExecuteScript("DELETE FROM Book WHERE Id = 2;");
         },
         "数据库写入失败!"},
        {[this] { params.InitialNodes[4].FirstChild = 99; }, "建立初始栏目失败!"},
        {[this] { params.InitialNodes[6].NextSibling = 4; }, "建立初始栏目失败!"},
    };
    const fs::path shippedData = fs::path(SUITE_PROGRAM_DIR) / "SysData" / "Data";
    for (const auto& c : cases) {
        std::error_code error;
        fs::remove_all(kit.ProjectsFolder(), error);
        fs::remove_all(kit.SysData() / "Data", error);
        fs::remove_all(kit.SysData() / "Data.away", error);
        // Each case starts from a fresh copy of the shipped Data and no projects folder, and
        // params is restored afterwards, so one case's damage never reaches the next.
        fs::copy(shippedData, kit.SysData() / "Data", fs::copy_options::recursive);
        const NewCourseParams saved = params;
        c.arrange();
        EXPECT_EQ(ErrorText([&] { CreateCourse(); }), c.text);
        EXPECT_FALSE(fs::exists(ProjectPath())) << c.text;
        // The site folder is checked too: it did not exist before, so a failed create must remove
        // it.
        EXPECT_FALSE(fs::exists(kit.ProjectsFolder() / "大学物理" / "申报网站")) << c.text;
        params = saved;
    }
}

namespace {

// The section folders N<Id> of a course, by name.
std::set<std::string> SectionFolders(const fs::path& nodeResource)
{
    // A name counts as a section folder when SectionIdOfFolderName gives an Id of 0 or more;
    // Nimages gives none and n901 one, as the tests below show.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(nodeResource))
        if (CCourseFolder::SectionIdOfFolderName(entry.path().filename().string()) >= 0)
            names.insert(entry.path().filename().string());
    return names;
}

// The folders opening set aside, each with the section folders it holds.
std::map<std::string, std::set<std::string>> SetAside(const CCourseFolder& folder)
{
    // An absent UnownedSections folder means nothing was set aside and yields an empty map.
    std::map<std::string, std::set<std::string>> aside;
    if (!fs::exists(folder.GetUnownedSectionsFolder()))
        return aside;
    for (const auto& entry : fs::directory_iterator(folder.GetUnownedSectionsFolder()))
        aside[entry.path().filename().string()] = SectionFolders(entry.path());
    return aside;
}

// A file with the bytes, its folders made.
void Put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    WriteBytes(path, bytes);
}

// Kills its own process at the given status report, as a failing machine would end the work.
class CKillAtStatus : public Tamrovel::Win32::MFC::CThreadCallBackBasic {
public:
    // m_at is the 1-based number of the status report that kills the process.
    explicit CKillAtStatus(int at) : m_at(at) {}
    void OnStatus(const std::string&, int) override
    {
        // The counter is atomic, so the count stays right even if reports come from another
        // thread.
        if (++m_seen == m_at)
            ::raise(SIGKILL);
    }

private:
    int m_at;
    std::atomic<int> m_seen{0};
};

}  // namespace

TEST_F(CourseSessionTest, OpeningSetsAsideTheSectionFoldersThatNoRowOwns)
{
    CreateCourse();
    const CCourseFolder folder(ProjectPath());
    const fs::path nodeResource = folder.GetNodeResourceFolder();
    const std::set<std::string> owned = SectionFolders(nodeResource);
    ASSERT_FALSE(owned.empty());
    // N900 and n901 have no row; N3 belongs to the teacher row, and Nimages is not a section
    // folder, so opening must leave those last two in place.
    Put(nodeResource / "N900" / "copied.doc", "copied");
    fs::create_directories(nodeResource / "n901");
    Put(nodeResource / "N3" / "root.htm", "the root row owns it");
    Put(nodeResource / "Nimages" / "a.gif", "not a section folder");

    auto session = OpenSession();
    ASSERT_TRUE(opened);
    std::set<std::string> kept = owned;
    kept.insert("N3");
    EXPECT_EQ(SectionFolders(nodeResource), kept);
    EXPECT_EQ(ReadBytes(nodeResource / "Nimages" / "a.gif"), "not a section folder");
    const auto aside = SetAside(folder);
    ASSERT_EQ(aside.size(), 1u);
    // Both unowned folders go into one new folder under UnownedSections, with their contents.
    EXPECT_EQ(aside.begin()->second, (std::set<std::string>{"N900", "n901"}));
    EXPECT_EQ(ReadBytes(folder.GetUnownedSectionsFolder() / aside.begin()->first / "N900" / "copied.doc"), "copied");
    // The teacher is told once which folders went where and what room they take.
    const auto toldOfAside = [&] {
        return std::count_if(prompt.messages.begin(), prompt.messages.end(), [&](const auto& message) {
            return message.text.find((folder.GetUnownedSectionsFolder() / aside.begin()->first).string()) !=
                       std::string::npos &&
                   message.text.find("N900") != std::string::npos && message.text.find("n901") != std::string::npos &&
                   message.text.find("MB") != std::string::npos;
        });
    };
    EXPECT_EQ(toldOfAside(), 1);

    // Nothing more to move at the next opening, and nothing more to tell.
    EXPECT_TRUE(session->Close());
    session = OpenSession();
    ASSERT_TRUE(opened);
    // The second opening finds nothing unowned, so the set-aside folders and the single message
    // stay as they were.
    EXPECT_EQ(SetAside(folder), aside);
    EXPECT_EQ(toldOfAside(), 1);
}

// Every rename of the course is on the disk as the journal's own are: the section folders the
// opening sets aside, with the folder they went to, and the statistics the close writes.
TEST_F(CourseSessionTest, TheFoldersSetAsideAndTheStatisticsAtCloseAreOnTheDisk)
{
    using Recorder = Tamrovel::Testing::CFlushOrderRecorder;
    CreateCourse();
    const CCourseFolder folder(ProjectPath());
    Put(folder.GetNodeResourceFolder() / "N900" / "copied.doc", "copied");
    auto session = std::make_unique<CCourseSession>(ProjectPath(), &kit.AppInfo(), &prompt);
    // A folder counts as flushed if it was flushed by path or a FlushAll happened while recording.
    const auto flushed = [](const Recorder& recorder, const fs::path& path) {
        const auto flushes = recorder.Flushes();
        return std::any_of(flushes.begin(), flushes.end(), [&](const Recorder::Flushed& flush) {
            return flush.op == Tamrovel::Fault::Op::FlushAll || flush.path == path.string();
        });
    };
    {
        Recorder recorder(params.CourseFolder, Recorder::IsDatabaseCommit);
        ASSERT_TRUE(session->Open());
        const auto aside = SetAside(folder);
        ASSERT_EQ(aside.size(), 1u);
        // After opening, no rename is left unflushed, and both the folder the names left and the
        // one they reached were flushed.
        EXPECT_EQ(recorder.UnflushedNames(), std::vector<std::string>{});
        EXPECT_TRUE(flushed(recorder, folder.GetNodeResourceFolder())) << "the folder the names left";
        EXPECT_TRUE(flushed(recorder, folder.GetUnownedSectionsFolder() / aside.begin()->first));
        EXPECT_EQ(recorder.Faults(), std::vector<std::string>{});
    }
    {
        Recorder recorder(params.CourseFolder, Recorder::IsDatabaseCommit);
        ASSERT_TRUE(session->Close());
        ASSERT_TRUE(fs::exists(folder.GetDataInfoPath()));
        EXPECT_EQ(recorder.UnflushedNames(), std::vector<std::string>{});
        // The close's DataInfo.dti write leaves neither an unflushed name nor unflushed data, and
        // the Data folder holding it was flushed.
        EXPECT_EQ(recorder.UnflushedData(), std::vector<std::string>{});
        EXPECT_TRUE(flushed(recorder, folder.GetDataFolder()));
    }
}

TEST_F(CourseSessionTest, AFolderImportKilledAtAnyMomentLeavesNoFolderAfterTheNextOpening)
{
    CreateCourse();
    const CCourseFolder folder(ProjectPath());
    const fs::path nodeResource = folder.GetNodeResourceFolder();
    const fs::path source = kit.ProjectsFolder() / "导入";
    // Eight files and a sub-folder of three give the import enough status reports; a child whose
    // import ends before its kill point exits with 4 and fails the parent's check.
    for (int i = 0; i < 8; ++i)
        Put(source / ("第" + std::to_string(i) + "课.txt"), std::string(1000, 'x'));
    for (int i = 0; i < 3; ++i)
        Put(source / "附录" / ("附" + std::to_string(i) + ".txt"), "appendix");
    const std::set<std::string> before = SectionFolders(nodeResource);
    std::vector<std::string> topTitles;
    {
        auto session = OpenSession();
        ASSERT_TRUE(opened);
        topTitles = Children(*session, CBookDatabase::RootId);
        EXPECT_TRUE(session->Close());
    }

    size_t openings = 0;
    for (const int at : {2, 4, 7, 11}) {
        // Each kill point runs in a forked child so SIGKILL ends only that process; the child uses
        // _exit so it never runs the test process's exit handlers.
        const pid_t child = ::fork();
        if (child == 0) {
            CCourseSession session(ProjectPath(), &kit.AppInfo(), &prompt);
            if (!session.Open())
                ::_exit(3);
            CKillAtStatus killer(at);
            session.GetRootNode().ImportFolder(source, "*.*", 0, &killer);
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "import killed at status " << at;
        // The import's rows were rolled back; the folders it had made stayed.
        EXPECT_GT(SectionFolders(nodeResource).size(), before.size()) << at;

        auto session = OpenSession();
        ASSERT_TRUE(opened);
        ++openings;
        // The next opening finds the top rows as before and removes the killed import's folders,
        // returning the section folders to the earlier set.
        EXPECT_EQ(Children(*session, CBookDatabase::RootId), topTitles) << at;
        EXPECT_EQ(SectionFolders(nodeResource), before) << at;
        EXPECT_TRUE(session->Close());
    }
    // The journal names the killed import's folders: the opening removes them instead of keeping
    // them in UnownedSections.
    EXPECT_EQ(openings, 4u);
    // Because the journal names those folders, none of them is moved into UnownedSections over the
    // four rounds.
    EXPECT_TRUE(SetAside(folder).empty());
}
