// The compose wizard's pages without windows: page sequences, checks, the remembered target, the
// compose thread with its step marks, and the finish page's Upload.ini and CourseMirror start.
#include "support/ComposeCourse.h"

#include "sitecomposer/ApplySettingPageLogic.h"
#include "sitecomposer/BookCompiler.h"
#include "sitecomposer/BookHtmlSettingPageLogic.h"
#include "sitecomposer/CompilerWizardLogic.h"
#include "sitecomposer/ComposingFolder.h"
#include "sitecomposer/FinishPageLogic.h"
#include "sitecomposer/ProgressPageLogic.h"
#include "sitecomposer/SelectDestDirPageLogic.h"

#include "coursestore/CourseProjectFile.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using Page = CCompilerWizardLogic::PageId;

namespace {

ComposeCommandLine Line(const std::string& arg)
{
    ComposeCommandLine line;
    // A parse failure is reported with the argument, but the line is still returned so the test
    // goes on.
    EXPECT_TRUE(line.Parse(arg)) << arg;
    return line;
}

void WriteProject(const fs::path& path, const CourseInfo& info)
{
    // Creates the folders above the project, so callers can name a path whose folders do not yet
    // exist.
    fs::create_directories(path.parent_path());
    CCourseProjectFile project;
    project.SetFileName(path);
    project.SetCourseInfo(info);
    project.SetTemplateName("简约蓝");
    ASSERT_TRUE(project.Write()) << project.GetLastError();
}

// Stands in for the progress page: records the steps, positions and end the compose thread
// reports, and lets a test act from inside a report through the on* hooks.
class RecordingView : public CProgressPageLogic::IView {
public:
    void OnStatus(const std::string& text, int position) override
    {
        {
            std::lock_guard lock(mutex);
            // The compose thread writes here while the test thread may read, hence the lock.
            lastPosition = position;
        }
        if (onStatus)
            onStatus(text, position);
    }
    void MarkStep(int step) override
    {
        {
            std::lock_guard lock(mutex);
            steps.push_back(step);
        }
        // Outside the lock: a step's hook may cancel, which reports at once.
        if (onStep)
            onStep(step);
    }
    void ComposeEnded() override
    {
        // Set without the lock, as ended is atomic.
        ended = true;
        if (onEnded)
            onEnded();
    }
    void ComposeThreadEnded() override
    {
        std::lock_guard lock(mutex);
        // Flag and notify under the same lock the waiter uses, so an end that comes before the
        // wait starts is not lost.
        threadEnded = true;
        threadEnd.notify_all();
    }
    bool WaitForThreadEnd()
    {
        std::unique_lock lock(mutex);
        // Waits up to 60 seconds; the predicate covers a thread that ended before the call and
        // spurious wakeups, and the result is false on timeout.
        return threadEnd.wait_for(lock, std::chrono::seconds(60), [this] { return threadEnded; });
    }

    std::mutex mutex;
    std::condition_variable threadEnd;
    bool threadEnded = false;
    std::vector<int> steps;
    int lastPosition = -1;
    std::atomic<bool> ended{false};
    std::function<void(int)> onStep;
    std::function<void(const std::string&, int)> onStatus;
    std::function<void()> onEnded;
};

// A bare project argument puts the apply-setting page first, |H the book HTML setting page, and |S
// neither, leaving three pages.
TEST(WizardLogicTest, PagesShownByArgument)
{
    const fs::path program = "/opt/suite";
    EXPECT_EQ(CCompilerWizardLogic(Line("a.dcp"), program, program / "Projects").ShownPages(),
              (std::vector<Page>{Page::PageApplySetting, Page::PageSelectDestDir, Page::PageProgress, Page::PageFinish}));
    EXPECT_EQ(
        CCompilerWizardLogic(Line("a.ktp|H"), program, program / "Projects").ShownPages(),
        (std::vector<Page>{Page::PageBookHtmlSetting, Page::PageSelectDestDir, Page::PageProgress, Page::PageFinish}));
    EXPECT_EQ(CCompilerWizardLogic(Line("a.ktp|S"), program, program / "Projects").ShownPages(),
              (std::vector<Page>{Page::PageSelectDestDir, Page::PageProgress, Page::PageFinish}));
}

TEST(WizardLogicTest, SaveLastDirUsesTheCourseNameForBothProjects)
{
    CTempFolder temp;
    const fs::path own = temp / "Old" / "课程网站" / "X.ktp";
    // The project's own file is X.ktp but its course name is Y, so the sibling projects written to
    // are Y.ktp and Y.dcp.
    WriteProject(own, {5, "Y", "T"});
    WriteProject(temp / "Old" / "课程网站" / "Y.ktp", {5, "Y", "T"});
    WriteProject(temp / "Old" / "申报网站" / "Y.dcp", {5, "Y", "T"});
    CCompilerWizardLogic wizard(Line(own.string() + "|H"), temp.Path(), temp / "Projects");
    EXPECT_EQ(wizard.GetCourseName(), "Y");
    EXPECT_TRUE(wizard.SaveLastDir("/data/合成 结果"));
    for (const fs::path& path : {temp / "Old" / "课程网站" / "Y.ktp", temp / "Old" / "申报网站" / "Y.dcp"}) {
        CCourseProjectFile project;
        project.SetFileName(path);
        project.Read();
        EXPECT_EQ(project.GetLastDir(), "/data/合成 结果") << path;
    }
    // The wizard's own last folder stays as it was read, empty.
    EXPECT_EQ(wizard.GetLastDir(), "");

    CSelectDestDirPageLogic dest(wizard);
    // With no last folder in the wizard, the start folder is Projects/<course name>/合成.
    EXPECT_EQ(dest.InitialDir(), (temp / "Projects" / "Y" / "合成").string());
    EXPECT_EQ(dest.Next("").text, "请您选择导出路径！");
    EXPECT_EQ(dest.Next("").caption, "提示");
    // Next gives no message, which reads as false, for a non-empty folder.
    EXPECT_FALSE(dest.Next("/data/a"));
    // A trailing slash is dropped except when the path is the root alone.
    EXPECT_EQ(CSelectDestDirPageLogic::ChosenFolderText("/media/usb/"), "/media/usb");
    EXPECT_EQ(CSelectDestDirPageLogic::ChosenFolderText("/"), "/");
}

TEST(WizardLogicTest, SaveLastDirWritesNoProjectOutsideTheCourseFolder)
{
    CTempFolder temp;
    const fs::path own = temp / "Old" / "课程网站" / "X.ktp";
    // A course name that climbs out of the course folder: SaveLastDir still reports success, but
    // the project it would point at is left untouched.
    WriteProject(own, {5, "../../Other/课程网站/Y", "T"});
    const fs::path other = temp / "Other" / "课程网站" / "Y.ktp";
    WriteProject(other, {6, "Y", "T"});
    CCompilerWizardLogic wizard(Line(own.string() + "|H"), temp.Path(), temp / "Projects");
    EXPECT_TRUE(wizard.SaveLastDir("/data/x"));
    CCourseProjectFile project;
    project.SetFileName(other);
    ASSERT_TRUE(project.Read());
    EXPECT_EQ(project.GetLastDir(), "");
}

TEST(WizardLogicTest, ApplySettingChoicesAndChecks)
{
    CTempFolder temp;
    const fs::path dcp = temp / "A" / "申报网站" / "A.dcp";
    WriteProject(dcp, {5, "A", "T"});
    WriteProject(temp / "B.ktp", {6, "B", "T"});
    fs::create_directories(temp / "bad");
    // A file that is not a project, to see how the page takes a project it cannot read.
    WriteBytes(temp / "bad" / "C.ktp", "not a project");
    CCompilerWizardLogic wizard(Line(dcp.string()), temp.Path(), temp / "Projects");
    CApplySettingPageLogic page(wizard);
    EXPECT_TRUE(page.IsShown());

    auto view = page.Choose(CApplySettingPageLogic::ChoiceHtml);
    // Choosing the course-site option proposes the project under Projects/<course>/课程网站 named
    // after the course.
    EXPECT_EQ(view.EditText, (temp / "Projects" / "A" / "课程网站" / "A.ktp").string());
    EXPECT_EQ(page.Next("").text, "请您选择课程网站工程!");
    EXPECT_EQ(page.Next((temp / "none.ktp").string()).text, "您选择的课程网站工程不存在！");
    // B.ktp has id 6 against A's 5, so it is another course.
    EXPECT_EQ(page.Next((temp / "B.ktp").string()).text,
              "您选择的申报网站和课程网站工程不是同一门课程！\n请您重新选择！");
    // The unreadable project passes: Next gives no message, link mode becomes 1 and the path is
    // kept.
    EXPECT_FALSE(page.Next((temp / "bad" / "C.ktp").string()));
    EXPECT_EQ(page.m_nLinkMode, 1);
    EXPECT_EQ(page.m_strBookProject, (temp / "bad" / "C.ktp").string());

    view = page.Choose(CApplySettingPageLogic::ChoiceCustom);
    EXPECT_EQ(view.EditText, "http://");
    EXPECT_FALSE(view.ButtonShown);
    // The custom address is accepted as it stands, even the bare prefix; link mode 2 clears the
    // book project.
    EXPECT_FALSE(page.Next("http://"));
    EXPECT_EQ(page.m_nLinkMode, 2);
    EXPECT_EQ(page.m_strBookProject, "");
    EXPECT_EQ(page.Choose(CApplySettingPageLogic::ChoiceClassroom).ButtonLabel, "设置(&B)");
    // The classroom option needs its link set through the button before Next passes.
    EXPECT_EQ(page.Next("").text, "请您设置翠岭课堂链接网址!");
    view = page.Choose(CApplySettingPageLogic::ChoiceNone);
    EXPECT_FALSE(view.EditShown);
    // With no link the edit is hidden and Next passes with link mode 0.
    EXPECT_FALSE(page.Next(""));
    EXPECT_EQ(page.m_nLinkMode, 0);
}

TEST(WizardLogicTest, BookHtmlSettingChecksTheApplicationWebsite)
{
    CTempFolder temp;
    const fs::path ktp = temp / "A" / "课程网站" / "A.ktp";
    WriteProject(ktp, {5, "A", "T"});
    WriteProject(temp / "A" / "申报网站" / "A.dcp", {5, "A", "T"});
    WriteProject(temp / "B.dcp", {6, "B", "T"});
    CCompilerWizardLogic wizard(Line(ktp.string() + "|H"), temp.Path(), temp / "Projects");
    CBookHtmlSettingPageLogic page(wizard);
    // The proposed application website is the one under Projects/<course>/申报网站, not the sibling of
    // the opened project.
    EXPECT_EQ(page.InitialApplyProject(), (temp / "Projects" / "A" / "申报网站" / "A.dcp").string());
    EXPECT_EQ(page.Next(true, (temp / "x.dcp").string()).text, "您选择的工程文件不存在！");
    // A project of another course is refused with an Information message.
    EXPECT_EQ(page.Next(true, (temp / "B.dcp").string()).icon, Tamrovel::MessageIcon::Information);
    EXPECT_FALSE(page.Next(true, (temp / "A" / "申报网站" / "A.dcp").string()));
    // With the application website off any path passes, and the stored project is cleared.
    EXPECT_FALSE(page.Next(false, (temp / "B.dcp").string()));
    EXPECT_EQ(page.m_strApplyProject, "");
}

TEST(WizardLogicTest, StepTextsAndRows)
{
    // A step is found only by its exact text, ellipsis included.
    EXPECT_EQ(CProgressPageLogic::StepOfText("正在合成内容..."), 3);
    EXPECT_EQ(CProgressPageLogic::StepOfText("正在合成内容"), -1);
    CCompilerWizardLogic package(Line("a.ktp|S"), "/opt", "/opt/Projects");
    // No view: the page is built only to read its rows.
    CProgressPageLogic progress(package, nullptr);
    CApplySettingPageLogic apply(package);
    CBookHtmlSettingPageLogic html(package);
    CSelectDestDirPageLogic dest(package);
    progress.LoadComposeSettings(apply, html, dest);
    const auto rows = progress.StepRows();
    // For an |S run the first two rows are disabled and the fifth hidden.
    EXPECT_FALSE(rows[0].Enabled);
    EXPECT_FALSE(rows[1].Enabled);
    EXPECT_TRUE(rows[2].Enabled);
    EXPECT_FALSE(rows[4].Shown);
}

// One run of the wizard's pages over an argument, with the test's school and templates.
struct WizardRun {
    // Members are built in declaration order, so the wizard exists before each page that takes it;
    // dest also gets the HTML page.
    WizardRun(const std::string& arg, const fs::path& program, CProgressPageLogic::IView* view)
        : wizard(Line(arg), program, program / "Projects"),
          apply(wizard),
          html(wizard),
          dest(wizard, &html),
          progress(wizard, view)
    {
        // The builder's province and school and the shipped templates, so the composition does not
        // depend on settings in the program folder passed in.
        progress.SetSchoolInfo(CCourseBuilder::Province, CCourseBuilder::School);
        progress.SetTemplatesFolder(ShippedTemplatesFolder());
    }
    // The progress page's job from the other pages, then the composition on this thread.
    void Compose()
    {
        progress.LoadComposeSettings(apply, html, dest);
        progress.RunCompileThread();
    }
    // Built on demand from the run's pages, after Compose has filled the progress page's result.
    CFinishPageLogic Finish() { return CFinishPageLogic(wizard, progress, html, dest); }

    CCompilerWizardLogic wizard;
    CApplySettingPageLogic apply;
    CBookHtmlSettingPageLogic html;
    CSelectDestDirPageLogic dest;
    CProgressPageLogic progress;
};

class WizardRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A course with id 42 holding one section whose content file is stored under N4.
        CCourseBuilder course(temp / "课程 A", "课程网站", {42, "课程 A", "王 老师"});
        course.AddFile("N4/Content.htm", "<html><body>一</body></html>");
        course.Add({3, "第一节", 0, "N4\\Content.htm"});
        course.Close();
        project = course.ProjectPath();
        dcp = temp / "课程 A" / "申报网站" / "课程 A.dcp";
        // An application website project of the same course, so the HTML page accepts it.
        WriteProject(dcp, {42, "课程 A", "王 老师"});
        // CourseMirror stub in the program folder: records its arguments.
        WriteBytes(temp / "CourseMirror", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/mirror-args.txt\"\n");
        // Owner read, write and execute, so the finish page can start the script.
        fs::permissions(temp / "CourseMirror", fs::perms::owner_all);
    }

    CTempFolder temp;
    fs::path project;
    fs::path dcp;
    RecordingView view;
};

TEST_F(WizardRunTest, AFailedApplicationWebsiteIsReportedAlthoughTheCourseSiteFollows)
{
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    // Both pages accept their input, as Next returns no message.
    ASSERT_FALSE(run.html.Next(true, dcp.string()));
    ASSERT_FALSE(run.dest.Next((temp / "out").string()));
    run.Compose();
    // The course site still lands below "Course", but the run ends on the other composer's failure.
    ASSERT_TRUE(view.ended);
    EXPECT_TRUE(fs::exists(temp / "out" / "Course" / "Content" / "ViewContent4.htm"));
    // Steps are marked from the first to the last even though one composer failed.
    EXPECT_EQ(view.steps.front(), 0);
    EXPECT_EQ(view.steps.back(), 4);
    EXPECT_FALSE(run.progress.m_bSuccess);
    // The application website composer's failure leads the error text; rfind at position 0 checks
    // a prefix.
    EXPECT_EQ(run.progress.m_strError.rfind("申报网站合成：找不到申报网站模板“简约蓝”", 0), 0u)
        << run.progress.m_strError;

    CFinishPageLogic finish = run.Finish();
    const auto shown = finish.OnSetActive();
    EXPECT_EQ(shown.ResultText, "合成出现如下错误:\n" + run.progress.m_strError);
    // After a failure the finish page offers no sync and no view button, and Finish(true) gives no
    // message and writes no Upload.ini.
    EXPECT_FALSE(shown.SyncShown);
    EXPECT_FALSE(shown.ViewButtonShown);
    EXPECT_FALSE(finish.Finish(true));
    EXPECT_FALSE(fs::exists(temp / "out" / "Upload.ini"));
}

TEST(WizardLogicTest, EveryComposerFailureIsListed)
{
    // Both composers of a classroom run with an application website fail: both texts, in order.
    CCompilerWizardLogic wizard(Line("a.dcp"), "/opt", "/opt/Projects");
    CProgressPageLogic progress(wizard, nullptr);
    CApplySettingPageLogic apply(wizard);
    // A course-site project that does not exist, so both composers of this run fail.
    apply.m_strBookProject = "/nowhere/课程网站/a.ktp";
    CBookHtmlSettingPageLogic html(wizard);
    CSelectDestDirPageLogic dest(wizard);
    progress.LoadComposeSettings(apply, html, dest);
    progress.RunCompileThread();
    EXPECT_FALSE(progress.m_bSuccess);
    // Failures are joined by newlines, one line each, with the application website's first.
    const auto lines = Tamrovel::SplitString(progress.m_strError, '\n');
    ASSERT_EQ(lines.size(), 2u) << progress.m_strError;
    EXPECT_EQ(lines[0].rfind("申报网站合成：", 0), 0u);
    EXPECT_EQ(lines[1].rfind("课程网站合成：", 0), 0u);

    // A classroom package's failure stands under the package's own name.
    CCompilerWizardLogic packageWizard(Line("/nowhere/课程网站/a.ktp|S"), "/opt", "/opt/Projects");
    CProgressPageLogic packageProgress(packageWizard, nullptr);
    CApplySettingPageLogic packageApply(packageWizard);
    CBookHtmlSettingPageLogic packageHtml(packageWizard);
    CSelectDestDirPageLogic packageDest(packageWizard);
    // A target under a missing folder, so the package composer fails.
    packageDest.m_strDestDir = "/nowhere/合成";
    packageProgress.LoadComposeSettings(packageApply, packageHtml, packageDest);
    packageProgress.RunCompileThread();
    EXPECT_FALSE(packageProgress.m_bSuccess);
    EXPECT_EQ(packageProgress.m_strError.rfind("翠岭课堂格式合成：", 0), 0u) << packageProgress.m_strError;
    // The package failure is not reported a second time as a course-site failure.
    EXPECT_EQ(packageProgress.m_strError.find("课程网站合成："), std::string::npos) << packageProgress.m_strError;
}

TEST_F(WizardRunTest, HtmlSiteWithAnApplicationWebsiteWritesUploadIniAndStartsCourseMirror)
{
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    ASSERT_FALSE(run.html.Next(true, dcp.string()));
    // The trailing slash is kept, and CourseMirror is expected to get the target exactly as given.
    const std::string target = (temp / "out").string() + "/";
    ASSERT_FALSE(run.dest.Next(target));
    run.Compose();
    // As the finish page sees a run in which the application website was built too.
    run.progress.m_bSuccess = true;
    run.progress.m_strError.clear();

    CFinishPageLogic finish = run.Finish();
    const auto shown = finish.OnSetActive();
    EXPECT_EQ(shown.ResultText, "合成成功完成！");
    EXPECT_TRUE(shown.SyncShown);
    EXPECT_TRUE(shown.SyncChecked);
    EXPECT_TRUE(shown.ViewButtonShown);
    // Finish(true) writes Upload.ini and starts CourseMirror, with no message.
    ASSERT_FALSE(finish.Finish(true));

    EXPECT_EQ(ReadBytes(temp / "out" / "Upload.ini"),
              Tamrovel::ToCp936("[Course]\r\nId=42\r\nName=课程 A\r\nTeacherName=王 老师\r\n"));
    const fs::path args = temp / "mirror-args.txt";
    // CourseMirror runs apart from the test, so its output file is polled for up to 500 × 10 ms,
    // five seconds.
    for (int i = 0; i < 500 && ReadBytes(args).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The stub writes one argument per line: id, name, teacher, target.
    EXPECT_EQ(ReadBytes(args), "42\n课程 A\n王 老师\n" + target + "\n");
}

TEST_F(WizardRunTest, CancelDuringTheCompositionLeavesNoDatabaseAndNoFinishPage)
{
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    ASSERT_FALSE(run.dest.Next((temp / "out").string()));
    run.progress.LoadComposeSettings(run.apply, run.html, run.dest);
    // The cancel is asked from inside step 3's mark, while the compose thread is at work.
    view.onStep = [&](int step) {
        if (step == 3)
            run.progress.Cancel();
    };
    run.progress.Start();
    // Waits for the compose thread to end before the checks.
    run.progress.CancelAndWait();
    EXPECT_FALSE(run.progress.IsComposing());
    EXPECT_FALSE(view.ended);
    // The cancel came before any result was in place, so it is not too late.
    EXPECT_FALSE(run.progress.CancelCameTooLate());
    EXPECT_FALSE(run.progress.m_bSuccess);
    // The run's database file is not left in the target.
    EXPECT_FALSE(fs::exists(temp / "out" / "KTCourse.mdb"));
}

// A cancel says so at once; what the run reports after it is the cancel's own: the removal of the
// unfinished work with the share removed, up to the whole, never the work that stopped.
TEST_F(WizardRunTest, ACancelReportsItselfAndTheRemovalOfTheUnfinishedWork)
{
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    ASSERT_FALSE(run.dest.Next((temp / "out").string()));
    run.progress.LoadComposeSettings(run.apply, run.html, run.dest);
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> reports;
    std::atomic<bool> cancelled{false};
    // Reports come from the compose thread; only those after the cancel are kept.
    view.onStatus = [&](const std::string& text, int position) {
        std::lock_guard lock(mutex);
        if (cancelled)
            reports.emplace_back(text, position);
    };
    view.onStep = [&](int step) {
        if (step != 3)
            return;
        cancelled = true;
        // The cancel is asked from within step 3's mark on the compose thread.
        run.progress.CancelComposing();
    };
    run.progress.Start();
    // The reports are read only after the thread has said it ended.
    ASSERT_TRUE(view.WaitForThreadEnd());
    run.progress.CancelAndWait();
    EXPECT_FALSE(view.ended);
    ASSERT_GE(reports.size(), 2u);
    // The first report after the cancel is the cancel notice with position -1.
    EXPECT_EQ(reports.front(), std::make_pair(std::string("正在取消合成，请稍候..."), -1));
    int last = 0;
    for (size_t i = 1; i < reports.size(); ++i) {
        const auto& [text, position] = reports[i];
        // Later reports are the notice again or the removal text, and removal positions never go
        // back.
        EXPECT_TRUE(text == "正在取消合成，请稍候..." || text == "正在取消合成，删除未完成的合成结果...") << text;
        if (text == "正在取消合成，删除未完成的合成结果...") {
            EXPECT_GE(position, last);
            last = position;
        }
    }
    // The removal finishes at 100.
    EXPECT_EQ(reports.back(), std::make_pair(std::string("正在取消合成，删除未完成的合成结果..."), 100));
    EXPECT_FALSE(fs::exists(temp / "out"));
    // Neither the target nor its composing folder remains.
    EXPECT_FALSE(fs::exists(CComposingFolder::FolderFor(temp / "out")));
}

TEST_F(WizardRunTest, ACancelAfterTheNewSiteTookTheOldOnesPlaceEndsAsTheSuccessItIs)
{
    // The page of a section the earlier site had and the course no longer has.
    WriteBytes(temp / "out" / "Content" / "ViewContent99.htm", "the earlier site");
    // Fifty leftover folders, N100 to N149, so removing the earlier site takes several reports.
    for (int i = 100; i < 150; ++i)
        WriteBytes(temp / "out" / "Content" / ("N" + std::to_string(i)) / "Content.htm", "the earlier site");
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    ASSERT_FALSE(run.dest.Next((temp / "out").string()));
    run.progress.LoadComposeSettings(run.apply, run.html, run.dest);
    // The teacher's cancel comes with the first report after the new site took the old one's place;
    // the page then shows the earlier site's removal going on, never a cancel.
    bool cancelled = false;
    std::vector<std::pair<std::string, int>> afterCancel;
    // Cancels on the first report once the new section page is in the target, and records every
    // report after that.
    view.onStatus = [&](const std::string& text, int position) {
        if (cancelled) {
            afterCancel.emplace_back(text, position);
        } else if (fs::exists(temp / "out" / "Content" / "ViewContent4.htm")) {
            cancelled = true;
            run.progress.CancelComposing();
        }
    };
    run.progress.Start();
    ASSERT_TRUE(view.WaitForThreadEnd());
    run.progress.CancelAndWait();
    // The cancel is flagged as having come after the new site was in place.
    EXPECT_TRUE(run.progress.CancelCameTooLate());
    ASSERT_GE(afterCancel.size(), 2u);
    // From the cancel on, every report is the replacement text, with positions that never go back
    // and end at 100.
    EXPECT_EQ(afterCancel.front().first, CBookCompiler::ReplacedText);
    for (size_t i = 1; i < afterCancel.size(); ++i) {
        EXPECT_EQ(afterCancel[i].first, CBookCompiler::ReplacedText);
        EXPECT_GE(afterCancel[i].second, afterCancel[i - 1].second);
    }
    EXPECT_EQ(afterCancel.back().second, 100);
    // The run still reports its end, as a finished composition does.
    EXPECT_TRUE(view.ended) << "the wizard would close as cancelled";
    EXPECT_TRUE(run.progress.m_bSuccess);
    EXPECT_TRUE(fs::exists(temp / "out" / "Content" / "ViewContent4.htm"));
    // The earlier site's page for a section the course lost is gone.
    EXPECT_FALSE(fs::exists(temp / "out" / "Content" / "ViewContent99.htm"));

    CFinishPageLogic finish = run.Finish();
    EXPECT_EQ(finish.OnSetActive().ResultText,
              "合成成功完成！\n取消的请求到达时合成已经完成，新的内容已经放入目标文件夹。");
    EXPECT_FALSE(finish.Finish(false));
    // A run that succeeded despite the cancel exits as succeeded.
    EXPECT_EQ(CCompilerWizardLogic::ExitStatusOf(true, finish.Succeeded()), ExitSucceeded);
}

TEST_F(WizardRunTest, TheEndOfTheComposeThreadIsToldEvenWhenItsLastReportThrows)
{
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    ASSERT_FALSE(run.dest.Next((temp / "out").string()));
    run.progress.LoadComposeSettings(run.apply, run.html, run.dest);
    // The end report throws on the compose thread.
    view.onEnded = [] { throw std::runtime_error("the page is gone"); };
    run.progress.Start();
    // The thread still tells its end, so a waiting page is not left hanging.
    ASSERT_TRUE(view.WaitForThreadEnd()) << "the page would wait for the compose forever";
    EXPECT_FALSE(run.progress.IsComposing());
    // The throw is not swallowed: the wait hands it on.
    EXPECT_THROW(run.progress.CancelAndWait(), std::runtime_error);
}

TEST_F(WizardRunTest, ACancelAskedBeforeTheComposeThreadWorksStartsNoComposer)
{
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    ASSERT_FALSE(run.html.Next(false, ""));
    ASSERT_FALSE(run.dest.Next((temp / "out").string()));
    // Cancel before the composition starts: no step is marked, nothing ends and no target folder
    // is made.
    run.progress.Cancel();
    run.Compose();
    EXPECT_TRUE(view.steps.empty());
    EXPECT_FALSE(view.ended);
    EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST_F(WizardRunTest, HtmlSiteAloneOffersNoSyncAndOpensIndex)
{
    WizardRun run(project.string() + "|H", temp.Path(), &view);
    // No application website, so there is nothing to sync.
    ASSERT_FALSE(run.html.Next(false, ""));
    ASSERT_FALSE(run.dest.Next((temp / "out").string()));
    run.Compose();
    ASSERT_TRUE(run.progress.m_bSuccess) << run.progress.m_strError;
    EXPECT_TRUE(fs::exists(temp / "out" / "Index.htm"));

    CFinishPageLogic finish = run.Finish();
    EXPECT_FALSE(finish.OnSetActive().SyncShown);
    std::vector<std::string> started;
    // Records what would be started instead of starting it.
    finish.SetLauncher([&](const std::vector<std::string>& argv) {
        started = argv;
        return true;
    });
    fs::path opened;
    // The opener records the file and reports failure, so ViewResult returns a message naming it.
    finish.SetOpener([&](const fs::path& file) {
        opened = file;
        return false;
    });
    EXPECT_FALSE(finish.Finish(true));
    // Without an application website Finish(true) starts nothing and writes no Upload.ini.
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(fs::exists(temp / "out" / "Upload.ini"));
    EXPECT_NE(finish.ViewResult().text.find("Index.htm"), std::string::npos);
    EXPECT_EQ(opened, temp / "out" / "Index.htm");
}

TEST_F(WizardRunTest, FailedStartOfCourseMirrorIsReported)
{
    // A program folder that does not exist, so the application website's template is not found.
    WizardRun applyRun(dcp.string(), temp / "nowhere", &view);
    ASSERT_FALSE(applyRun.dest.Next((temp / "apply").string()));
    applyRun.Compose();
    EXPECT_NE(applyRun.progress.m_strError.find("找不到申报网站模板“"), std::string::npos);
    // A failed run writes no Upload.ini, and Finish(true) gives no message.
    EXPECT_FALSE(applyRun.Finish().Finish(true));
    EXPECT_FALSE(fs::exists(temp / "apply" / "Upload.ini"));

    // A successful run whose program folder has no CourseMirror reports the failed start.
    WizardRun html(project.string() + "|H", temp / "nowhere", &view);
    ASSERT_FALSE(html.html.Next(true, dcp.string()));
    ASSERT_FALSE(html.dest.Next((temp / "out2").string()));
    html.Compose();
    // Success is forced, as the application website cannot be composed from this program folder.
    html.progress.m_bSuccess = true;
    // With no CourseMirror in the program folder Finish reports the failed start, yet Upload.ini
    // is still written.
    EXPECT_NE(html.Finish().Finish(true).text.find("CourseMirror"), std::string::npos);
    EXPECT_TRUE(fs::exists(temp / "out2" / "Upload.ini"));
}

}  // namespace
