// ctest-labels: office asf browser courseserver
// A teacher's first week, walked through CourseStudio's windows on a copy of the sample course with
// the loopback course server, beyond the afternoon's path: a Word section edited outside and
// 刷新显示; 下载 of the teaching calendar; a web link around a selection; the last section under
// the teacher deleted; a lecture recorded from a .pptx deck; a section titled with Chinese
// punctuation composed and read in headless Chromium; a template downloaded; and a compose into a
// folder below a file, run as on a system that names no locale. Each step is a test of its own,
// run in order on the one course; the recorder and SiteComposer are driven by keys by
// AfternoonPrograms.sh.
#include "support/EditorPage.h"
#include "support/StandInEditor.h"
#include "support/StudioSteps.h"
#include "support/StudioUiKit.h"
#include "support/WalkTest.h"
#include "support/ui/EditorSteps.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseSession.h"
#include "coursestudio/EditorSave.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/DownloadTemplateDlg.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/ShowContentView.h"
#include "coursestudio/windows/ToolBtnView.h"
#include "coursestudio/windows/VideoView.h"
#include "desktop/ChildProcess.h"
#include "desktop/OfficeRun.h"
#include "foundation/AsfFile.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/ScopedUmask.h"

#include "htmlpane/tests/support/DesignPaneSteps.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace StudioSteps;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::FocusDesignPane;
using Tamrovel::Test::PressKeys;
using Tamrovel::Test::PumpEvents;
using Tamrovel::Test::PumpUntil;
using Tamrovel::Test::SaveWindowScreenshot;
using Tamrovel::Test::TypeInDesignPane;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";
const fs::path kSource = SUITE_SOURCE_DIR;
CStandInEditor* g_editor = nullptr;

// What the outside editor saves over the Word section, the link the teacher makes, the slides'
// titles of the deck, the title of Chinese punctuation and the template the server offers.
const std::string kRevised = "算法分析讲义修订稿：渐近记号与时间复杂度";
const std::string kLinked = "<a href=\"http://example.org/ds\">去课程简介</a>";
const std::vector<std::string> kSlideTitles = {"第一张：线性表", "第二张：栈和队列"};
const std::string kPunctuatedTitle = "实验二·数据 — “引号”";
const std::string kOfferedTemplate = "课堂蓝";

// The week's course: the kit with the programs CourseStudio starts in its program folder, a
// templates folder of the program folder's own (the build's templates linked in, so a download
// lands here), the server offering a template, and the revised Word document made at the start.
class CWeek {
public:
    CWeek()
    {
        kit.AddBuildPrograms({"SiteComposer", "LectureCapture", "WebFetch", "WebFetchWindow"});
        OwnTemplatesFolder();
        const fs::path offered = kit.Server().DataDir() / "www" / "Templates" / kOfferedTemplate;
        fs::create_directories(offered);
        fs::copy(fs::path(SUITE_PROGRAM_DIR) / "SysData" / "Templates" / "简约蓝", offered, fs::copy_options::recursive);
        fs::create_directories(work);
        const fs::path page = work / "revised" / "讲义.html";
        Tamrovel::Test::WriteFile(page, "<html><head><meta charset=\"utf-8\"></head><body><p>" + kRevised +
                                            "</p></body></html>");
        m_revision.Start({page, "doc:MS Word 97", work / "revised" / "office"});
    }

    // CourseStudio started on the course once; its frame.
    CMainFrame* Studio()
    {
        if (!m_bStarted) {
            m_bStarted = true;
            CDialogHook none(wxID_OK, Unexpected);
            if (!kit.App().InitInstance({"-nologo", kit.Project().string()}) || !kit.App().IsCourseOpen())
                return nullptr;
        }
        return kit.App().GetMainFrame();
    }
    CMainFrame& Frame() { return *kit.App().GetMainFrame(); }
    fs::path TemplatesFolder() const { return kit.ProgramFolder() / "SysData" / "Templates"; }
    // Where 下载模板 puts what it downloads: the user's own templates, over the installation's.
    fs::path UserTemplatesFolder() { return kit.Settings().GetUserTemplatesFolder(); }

    // The Word document the outside editor saves; empty when LibreOffice made none.
    fs::path Revision()
    {
        if (!m_revisionPath) {
            const Tamrovel::OfficeConvertResult made = m_revision.Wait(std::chrono::minutes(4), [] { PumpEvents(1ms); });
            m_revisionPath = made.Succeeded() ? made.Output : fs::path();
            if (!made.Succeeded())
                ADD_FAILURE() << "LibreOffice made no Word document: " << made.Reason;
        }
        return *m_revisionPath;
    }

    // The sample's first page shown in the pane, so that a pane left on it shows its text; that text.
    std::string ShowIntroduction()
    {
        if (!SelectSection(Frame(), IdOf(Frame(), "课程简介")))
            return {};
        return ContentText(Frame(), "");
    }

    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    const fs::path work = kit.ProgramFolder().parent_path() / "week";

private:
    // SysData of the program folder's own, its parts the build's but for the templates folder,
    // which holds links to the build's templates.
    void OwnTemplatesFolder()
    {
        const fs::path build = fs::path(SUITE_PROGRAM_DIR) / "SysData";
        const fs::path own = kit.ProgramFolder() / "SysData";
        fs::remove(own);
        fs::create_directories(own / "Templates");
        for (const fs::directory_entry& entry : fs::directory_iterator(build))
            if (entry.path().filename() != "Templates")
                fs::create_symlink(entry.path(), own / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(build / "Templates"))
            fs::create_symlink(entry.path(), own / "Templates" / entry.path().filename());
    }

    Tamrovel::COfficeRun m_revision;
    std::optional<fs::path> m_revisionPath;
    bool m_bStarted = false;
};

// While it lives, the programs CourseStudio starts find no locale named in their environment, as on
// a fresh Debian; the test's own locale stays as it was set.
class CNoLocaleNamed {
public:
    CNoLocaleNamed()
    {
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"}) {
            if (const char* value = std::getenv(name))
                m_kept[name] = value;
            ::unsetenv(name);
        }
    }
    ~CNoLocaleNamed()
    {
        for (const auto& [name, value] : m_kept)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    CNoLocaleNamed(const CNoLocaleNamed&) = delete;
    CNoLocaleNamed& operator=(const CNoLocaleNamed&) = delete;

private:
    std::map<std::string, std::string> m_kept;
};

class WeekUiTest : public CWalkTest<CWeek> {
protected:
    static CWeek& Week() { return Walked(); }
};

// 1.3 算法分析讲义, a Word document, edited outside after a page was shown, then 刷新显示: the pane
// shows the page made of what the editor saved, not the page shown before.
TEST_F(WeekUiTest, OutsideEditingAndRefreshShowTheEditedDocument)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    const fs::path revision = week.Revision();
    ASSERT_FALSE(revision.empty());
    const std::string introduction = week.ShowIntroduction();
    ASSERT_FALSE(introduction.empty()) << "课程简介 shows nothing";
    const int handout = IdOf(*frame, "1.3 算法分析讲义");
    ASSERT_TRUE(SelectSection(*frame, handout));

    ASSERT_TRUE(EditOutsideAndRefresh(*frame, *g_editor, Tamrovel::File::ReadWholeFile(revision)));
    EXPECT_EQ(TreeSection(*frame), handout) << "after 刷新显示";
    EXPECT_EQ(PaneSection(*frame), handout) << "after 刷新显示";
    EXPECT_TRUE(PaneShows(*frame, ViewContent)) << "after 刷新显示 the pane shows no page of the document";
    const std::string text = ContentText(*frame, kRevised, 60s);
    EXPECT_NE(text.find(kRevised), std::string::npos) << "after 刷新显示 the pane shows: " << text;
    EXPECT_EQ(text.find(introduction), std::string::npos) << "after 刷新显示 the pane shows the page shown before";
    PumpEvents(300ms);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "week-refresh-pane.png"));
}

// 下载 of 教学日历.xls after a page was shown: a 保存 dialog, the copy where it was chosen, and the
// pane on the file, never the page shown before.
TEST_F(WeekUiTest, DownloadOfTheCalendarSavesItWhereChosen)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    const std::string introduction = week.ShowIntroduction();
    ASSERT_FALSE(introduction.empty()) << "课程简介 shows nothing";
    const int calendar = IdOf(*frame, "教学日历");
    ASSERT_TRUE(SelectSection(*frame, calendar));
    ASSERT_TRUE(PaneShows(*frame, ViewToolBtn)) << "教学日历 shows no file view";
    const fs::path file = frame->GetBookTreeView()->GetSelectedNode()->GetContentPath();
    const fs::path target = week.work / "下载" / "日历.xls";
    fs::create_directories(target.parent_path());

    const CSaveDialogSeen seen = SaveCopyOfShownFile(*frame, target, kShots / "week-download-dialog.png");
    ASSERT_TRUE(seen.shown) << "下载 offered no save dialog";
    EXPECT_EQ(seen.title, "保存");
    EXPECT_EQ(seen.name, "教学日历.xls");
    ASSERT_TRUE(fs::is_regular_file(target)) << "下载 made no copy where chosen";
    EXPECT_EQ(Tamrovel::File::ReadWholeFile(target), Tamrovel::File::ReadWholeFile(file));
    EXPECT_EQ(TreeSection(*frame), calendar) << "after 下载";
    EXPECT_EQ(PaneSection(*frame), calendar) << "after 下载";
    EXPECT_TRUE(PaneShows(*frame, ViewToolBtn)) << "after 下载 the pane left the file";
    auto* pages = dynamic_cast<CHostedView<CShowContentView>*>(
        frame->Splitter().GetView(frame->GetViewIndex(ViewContent)));
    ASSERT_NE(pages, nullptr);
    std::string hidden;
    pages->Inner().GetBrowser().GetBrowserBodyInnerText(hidden);
    EXPECT_EQ(hidden.find(introduction), std::string::npos) << "after 下载 the hidden view keeps the page shown before";
    PumpEvents(300ms);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "week-download-pane.png"));
}

// In 课后练习's editor the teacher types 去课程简介, selects it with Shift+Home and presses 超级链接:
// the saved page links exactly the selection.
TEST_F(WeekUiTest, AWebLinkWrapsTheSelectedText)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    const int exercises = IdOf(*frame, "课后练习");
    ASSERT_TRUE(SelectSection(*frame, exercises));
    const fs::path page = frame->GetBookTreeView()->GetSelectedNode()->GetContentPath();
    CEditorView* editor = EditSelectedPage(*frame);
    ASSERT_NE(editor, nullptr) << "编辑 opened no editor";
    ASSERT_TRUE(FocusDesignPane(editor->GetDesignPane()));
    ASSERT_TRUE(PressKeys("ctrl+End"));
    ASSERT_TRUE(PressKeys("Return"));
    ASSERT_TRUE(TypeInDesignPane(editor->GetDesignPane(), "去课程简介"));
    ASSERT_TRUE(PressKeys("shift+Home"));

    const ShownDialog dialog = LinkSelectionToWebAddress(*editor, "http://example.org/ds");
    EXPECT_TRUE(dialog.shown) << "超级链接 showed no dialog";
    PumpEvents(300ms);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "week-linked-selection.png"));
    {
        CDialogHook hook(wxID_OK, Unexpected);
        ASSERT_TRUE(ClickEditorTool(*editor, CEditorView::ID_SAVE));
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }
    const std::string saved = ReadPageText(page);
    EXPECT_NE(saved.find(kLinked), std::string::npos) << "the link does not wrap the selection: " << saved;
    EXPECT_EQ(saved.find("http://example.org/ds</a>"), std::string::npos) << "the address went in as text: " << saved;
    EXPECT_TRUE(editor->CanLeave(true));
}

// 实验二, the last section under the teacher, deleted: the tree and the pane are both on the
// section before it, 教学日历.
TEST_F(WeekUiTest, DeletingTheLastChildLeavesTreeAndPaneOnOneSection)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(AddChildSections(*frame, CBookDatabase::TeacherRowId, {"实验二"}).empty());
    const int lab = IdOf(*frame, "实验二");
    ASSERT_GT(lab, 0);
    EXPECT_EQ(DeleteSection(*frame, lab), std::vector<std::string>{"删除栏目将不可恢复，您确认删除吗？"});
    PumpEvents(500ms);
    const int calendar = IdOf(*frame, "教学日历");
    EXPECT_EQ(TreeSection(*frame), calendar) << "after the delete the tree selects another section";
    EXPECT_EQ(PaneSection(*frame), TreeSection(*frame)) << "after the delete the pane names another section";
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "week-deleted-last-child.png"));
}

// A lecture recorded for a new video section from a .pptx deck (the recorder takes a clip as its
// camera and microphone): the recorder's outline names the slides by their titles, and so do the
// preview's outline and the recording's markers.
TEST_F(WeekUiTest, ALectureFromAPptxDeckNamesItsSlidesByTheirTitles)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetViewIndex(ViewVideoPreview), frame->GetViewIndex(ViewNothing))
        << "the player's GStreamer elements are missing";
    // At a path of plain letters, which the recorder's dialog takes typed.
    const fs::path deck = week.work / "lecture.pptx";
    fs::copy_file(kSource / "lecturecapture" / "tests" / "fixtures" / "lecture.pptx", deck,
                  fs::copy_options::overwrite_existing);
    const fs::path clip = MakeCameraClip(week.work);
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(AddChildSections(*frame, CBookDatabase::TeacherRowId, {"第二讲录像"}).empty());
    const int lecture = IdOf(*frame, "第二讲录像");

    std::vector<std::string> messages;
    std::vector<std::string> arguments = {"record", deck.string(), clip.string()};
    arguments.insert(arguments.end(), kSlideTitles.begin(), kSlideTitles.end());
    EXPECT_TRUE(RunProgramsBeside(arguments, week.work, [&] { messages = RecordVideoContent(*frame, lecture); }))
        << "the recording from the .pptx deck failed (its outline names no titles?)";
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);

    auto* buttons = dynamic_cast<CHostedView<CToolBtnView>*>(frame->GetCurrentView());
    ASSERT_NE(buttons, nullptr) << "the video section shows no buttons";
    CDialogHook hook(wxID_OK, Unexpected);
    Tamrovel::Test::Click(&buttons->Inner(), CToolBtnView::IDC_VIEW);
    auto* preview = dynamic_cast<CHostedView<CVideoView>*>(frame->GetCurrentView());
    ASSERT_NE(preview, nullptr) << "预览 shows no preview";
    CVideoView& view = preview->Inner();
    std::vector<std::string> outline;
    for (unsigned i = 0; i < view.GetOutlineList()->GetCount(); ++i)
        outline.push_back(view.GetOutlineList()->GetString(i).utf8_string());
    ASSERT_GE(outline.size(), kSlideTitles.size());
    for (size_t i = 0; i < kSlideTitles.size(); ++i)
        EXPECT_NE(outline[i].find(kSlideTitles[i]), std::string::npos)
            << "the preview's outline: " << testing::PrintToString(outline);
    PumpEvents(1000ms);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "week-lecture-outline.png"));
    view.CanLeave(false);

    std::vector<std::string> markers;
    const fs::path folder = fs::path(frame->GetBookTreeView()->GetSelectedNode()->GetContentPath()).parent_path();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".asf") {
            const Tamrovel::Asf::CAsfFile stream(entry.path());
            for (const Tamrovel::Asf::Marker& marker : stream.GetMarkers())
                markers.push_back(marker.name);
        }
    ASSERT_GE(markers.size(), kSlideTitles.size()) << "the recording has no markers";
    for (size_t i = 0; i < kSlideTitles.size(); ++i)
        EXPECT_EQ(markers[i], std::to_string(i + 1) + " " + kSlideTitles[i]) << testing::PrintToString(markers);
    EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
}

// A section titled 实验二·数据 — “引号” under 教学内容, composed into the HTML site: served on
// loopback, headless Chromium reads its title in the tree and in its parent's list of children
// exactly as written. SiteComposer runs as on a system whose environment names no locale.
TEST_F(WeekUiTest, ATitleOfChinesePunctuationReadsTheSameInTheComposedSite)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    const int contents = IdOf(*frame, "教学内容");
    ASSERT_TRUE(AddChildSections(*frame, contents, {kPunctuatedTitle}).empty());
    const int titled = IdOf(*frame, kPunctuatedTitle);
    ASSERT_GT(titled, 0) << "no section titled " << kPunctuatedTitle;
    const fs::path site = week.work / "site";

    {
        CDialogHook hook(wxID_OK, Unexpected);
        const CNoLocaleNamed fresh;
        OfferComposeTarget(week.kit.Project(), site);
        ASSERT_TRUE(RunProgramsBeside({"compose-html", site.string()}, week.work,
                                      [&] { frame->RunCommand(CMainFrame::ID_COMPOSE_HTML); }));
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }

    const fs::path titles = week.work / "titles.txt";
    Tamrovel::File::WriteWholeFile(titles, std::to_string(titled) + "\t" + std::to_string(contents) + "\t" +
                                               kPunctuatedTitle + "\n");
    const fs::path shots = week.work / "browser-shots";
    const fs::path output = week.work / "browser.log";
    const bool passed = Tamrovel::RunProgram(
        {"python3", (kSource / "sitecomposer" / "tests" / "fixtures" / "handsite" / "handsite.py").string(),
         "check-titles", site.string(), titles.string(), "--shots", shots.string()},
        std::chrono::minutes(3), nullptr, output);
    EXPECT_TRUE(passed) << "the composed site reads the title otherwise: " << Tamrovel::File::ReadWholeFile(output);
    std::error_code ec;
    fs::copy_file(shots / "sitecomposer-title-characters.png", kShots / "week-site-title.png",
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "the browser took no picture of the site";
}

// 下载模板 of the template the server offers: its folder has the mode a plain mkdir gives in the
// user's templates folder under the user's umask, and the installation's templates stay as they were.
TEST_F(WeekUiTest, ADownloadedTemplateHasThePlainFolderMode)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    bool listed = false;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* download = dynamic_cast<CDownloadTemplateDlg*>(dialog);
        if (!download)
            return Unexpected(dialog);
        download->CallAfter([&listed, download] {
            listed = download->List().SetStringSelection(wxString::FromUTF8(kOfferedTemplate));
            download->OnSelectTemplate();
            Tamrovel::Test::Click(download, wxID_OK);
        });
        return int(wxID_NONE);
    });
    frame->RunCommand(CMainFrame::ID_DOWNLOAD_TEMPLATE);
    PumpEvents(300ms);
    EXPECT_TRUE(listed) << "the download dialog does not list " << kOfferedTemplate;
    EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    const fs::path downloaded = week.UserTemplatesFolder() / kOfferedTemplate;
    ASSERT_TRUE(fs::is_directory(downloaded / "Skin")) << "下载模板 brought no template";
    EXPECT_FALSE(fs::exists(week.TemplatesFolder() / kOfferedTemplate)) << "the installation's templates are not written";
    EXPECT_EQ(Tamrovel::Testing::PermissionsOf(downloaded), Tamrovel::Testing::PlainFolderMode(week.UserTemplatesFolder()))
        << std::oct << "the downloaded template's folder mode is 0" << Tamrovel::Testing::PermissionsOf(downloaded);
}

// 合成HTML格式 into a folder below a file, SiteComposer run as on a system whose environment names no
// locale: the reason its finish page gives reads Chinese and names the folder chosen, not its work
// folder.
TEST_F(WeekUiTest, AComposeBelowAFileGivesItsReasonInChinese)
{
    CWeek& week = Week();
    CMainFrame* frame = week.Studio();
    ASSERT_NE(frame, nullptr);
    const fs::path file = week.work / "afile";
    Tamrovel::File::WriteWholeFile(file, "a file");
    const fs::path target = file / "sub";
    OfferComposeTarget(week.kit.Project(), target);

    const CNoLocaleNamed fresh;
    const fs::path shown = week.work / "reason.txt";
    const bool driven = RunProgramsBeside(
        {"compose-failing", (kShots / "week-compose-reason.png").string(), shown.string()}, week.work,
        [&] { frame->RunCommand(CMainFrame::ID_COMPOSE_HTML); });
    const std::string reason = Tamrovel::File::ReadWholeFile(shown);
    EXPECT_TRUE(driven);
    EXPECT_NE(reason.find("无法创建目录 " + target.string()), std::string::npos)
        << "the reason does not name the folder chosen: " << reason;
    EXPECT_NE(reason.find("(不是目录)"), std::string::npos) << "the system's reason is not in Chinese: " << reason;
    EXPECT_EQ(reason.find("??"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("composing"), std::string::npos) << "the reason names the work folder: " << reason;
    EXPECT_EQ(Tamrovel::File::ReadWholeFile(file), "a file");
}

}  // namespace

int main(int argc, char** argv)
{
    // A runtime folder of the test's own (closed to others, as the desktop makes it): the recorder
    // keeps its one-copy lock there, which a recorder of another test would hold.
    const fs::path runtime = Tamrovel::Testing::MakeTempFolder("run");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Before anything reads the desktop's file types.
    CStandInEditor editor;
    g_editor = &editor;
    return Tamrovel::Test::RunUiTests(argc, argv);
}
