// The compose wizard's real windows on a virtual display: the sample course composed through every
// page to the finish page, and Cancel or Escape on the progress page asking first and leaving no
// database.
#include "support/ComposeCourse.h"

#include "sitecomposer/BookCompiler.h"
#include "sitecomposer/ComposingFolder.h"
#include "sitecomposer/windows/CompilerWizard.h"
#include "sitecomposer/windows/FinishPropertyPage.h"
#include "sitecomposer/windows/ProgressPropertyPage.h"
#include "sitecomposer/windows/SelectDestDirPropertyPage.h"
#include "sitecomposer/windows/SiteWindow.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseProjectFile.h"
#include "uikit/OpenDialogs.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/timer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>

namespace fs = std::filesystem;
using namespace Tamrovel::Dialog::MFC;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PumpUntil;

namespace {

const fs::path kProgram = SUITE_PROGRAM_DIR;

class SiteComposerUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wizard measured again as it shows, as the program's dialogs are: the first window of
        // a run learns the window manager's frame only then.
        Tamrovel::Ui::COpenDialogs::Get();
        fs::copy(kProgram / "SampleCourse" / "数据结构", temp / "数据结构", fs::copy_options::recursive);
        project = temp / "数据结构" / "课程网站" / "数据结构.ktp";
        ASSERT_TRUE(line.Parse(project.string() + "|H"));
    }

    // The course's application-website project: a copy of its course project, which names the
    // same course.
    fs::path ApplicationProject()
    {
        const fs::path dcp = temp / "数据结构" / "申报网站" / "数据结构.dcp";
        fs::create_directories(dcp.parent_path());
        fs::copy_file(project, dcp, fs::copy_options::overwrite_existing);
        return dcp;
    }

    // The wizard with the program folder's templates and settings.
    void Prepare(CCompilerWizard& wizard)
    {
        CIconButton::SetPictureFolder(kProgram / "SiteComposerRes");
        const CAppInfo settings(kProgram / "SiteComposer");
        wizard.ProgressPage().Logic().SetSchoolInfo(settings.GetProvince(), settings.GetSchoolName());
        wizard.ProgressPage().Logic().SetTemplatesFolder(settings.GetTemplatesFolder());
    }

    // From the course-site settings page to the progress page, composing into target, with the
    // application website when one is given.
    void StartComposing(CCompilerWizard& wizard, const fs::path& target, const fs::path& applyProject = {})
    {
        ASSERT_TRUE(PumpUntil([&] { return wizard.IsShown() && wizard.GetActiveIndex() == 1; }, std::chrono::seconds(20)));
        auto* withApply = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(1023, &wizard));
        ASSERT_NE(withApply, nullptr);
        withApply->SetValue(!applyProject.empty());
        if (!applyProject.empty()) {
            auto* edit = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(1000, &wizard));
            ASSERT_NE(edit, nullptr);
            edit->Enable();
            edit->SetValue(wxString::FromUTF8(applyProject.string()));
        }
        Click(&wizard, ID_WIZNEXT);
        ASSERT_EQ(wizard.GetActiveIndex(), 2);
        wizard.DestDirPage().DirEdit()->SetValue(wxString::FromUTF8(target.string()));
        // As a teacher's click leaves it: the focus on "开始合成", which the progress page hides.
        wxWindow::FindWindowById(ID_WIZNEXT, &wizard)->SetFocus();
        Click(&wizard, ID_WIZNEXT);
        ASSERT_EQ(wizard.GetActiveIndex(), 3);
    }

    CTempFolder temp;
    fs::path project;
    ComposeCommandLine line;
};

// The progress page's status line as it shows while a wait runs: each text in turn, and how far the
// bar went under one text, photographed once it moved (the photograph's own wait lets the watch run
// on meanwhile).
class CStatusWatch {
public:
    CStatusWatch(CCompilerWizard& wizard, std::string text, fs::path png)
        : m_wizard(wizard),
          m_text(std::move(text)),
          m_png(std::move(png))
    {
    }
    // Once the progress page is there.
    void Start()
    {
        wxWindow* page = m_wizard.ProgressPage().GetWindow();
        auto* status = dynamic_cast<wxStaticText*>(page->FindWindow(1006));
        auto* bar = dynamic_cast<wxGauge*>(page->FindWindow(1002));
        ASSERT_TRUE(status && bar);
        m_timer.Bind(wxEVT_TIMER, [this, status, bar](wxTimerEvent&) {
            const std::string text = status->GetLabel().utf8_string();
            if (texts.empty() || texts.back() != text)
                texts.push_back(text);
            if (text != m_text)
                return;
            position = std::max(position, bar->GetValue());
            if (!shot && position > 0) {
                shot = true;
                EXPECT_TRUE(Tamrovel::Test::SaveFramedScreenshot(&m_wizard, m_png));
            }
        });
        m_timer.Start(2);
    }
    void Stop() { m_timer.Stop(); }

    std::vector<std::string> texts;
    int position = 0;
    bool shot = false;

private:
    CCompilerWizard& m_wizard;
    std::string m_text;
    fs::path m_png;
    wxTimer m_timer;
};

TEST_F(SiteComposerUiTest, GoesThroughItsPagesToTheFinishPage)
{
    CDialogHook hook(wxID_OK);
    const fs::path target = temp / "合成 结果";
    CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
    Prepare(wizard);
    std::string result;
    fs::path siteShown;
    bool closedByEscape = false, shownAgain = false;
    wizard.CallAfter([&] {
        StartComposing(wizard, target);
        // The finish page offers Finish alone from the moment it shows: neither Cancel nor Back.
        bool backOnArrival = true;
        EXPECT_TRUE(PumpUntil(
            [&] {
                if (wizard.GetActiveIndex() != 4)
                    return false;
                backOnArrival = wxWindow::FindWindowById(ID_WIZBACK, &wizard)->IsEnabled();
                return true;
            },
            std::chrono::seconds(120)));
        EXPECT_FALSE(backOnArrival);
        result = wizard.FinishPage().ResultText()->GetValue().utf8_string();
        EXPECT_FALSE(wxWindow::FindWindowById(wxID_CANCEL, &wizard)->IsEnabled());
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "sitecomposer-finish-page.png"));

        // "查看合成结果" shows the site window and returns at once; the wizard goes on beside it.
        Click(wizard.FinishPage().GetWindow(), 1001);
        CSiteWindow* site = wizard.FinishPage().SiteWindow();
        if (!site || !site->IsShown()) {
            ADD_FAILURE() << "the site window did not show";
            Click(&wizard, ID_WIZFINISH);
            return;
        }
        siteShown = site->Site().Root();
        // The teacher's keys reach it while the wizard is modal: Escape closes it.
        EXPECT_TRUE(PumpUntil([&] { return site->IsActive(); }, std::chrono::seconds(10)));
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        closedByEscape = PumpUntil([&] { return !site->IsShown(); }, std::chrono::seconds(10));
        Click(wizard.FinishPage().GetWindow(), 1001);
        shownAgain = wizard.FinishPage().SiteWindow() == site && site->IsShown();
        // Finish ends the wizard while the site shows.
        Click(&wizard, ID_WIZFINISH);
    });
    const int ended = wizard.DoModal();
    EXPECT_EQ(ended, ID_WIZFINISH);
    EXPECT_EQ(wizard.ExitStatus(ended), ExitSucceeded);
    EXPECT_EQ(result, "合成成功完成！");
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(siteShown, target);
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(fs::exists(target / "Index.htm"));
    EXPECT_TRUE(fs::exists(target / "Content" / "LoadNode5.htm"));
    EXPECT_FALSE(fs::exists(target / "KTCourse.mdb"));
    EXPECT_FALSE(fs::exists(target / "Upload.ini"));
}

TEST_F(SiteComposerUiTest, AFailingApplicationWebsiteEndsTheRunOnItsFailure)
{
    // The application-website project of the course; its composer cannot build it.
    const fs::path dcp = ApplicationProject();
    CDialogHook hook;
    const fs::path target = temp / "两个网站";
    CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
    Prepare(wizard);
    std::string result;
    bool viewShown = true;
    wizard.CallAfter([&] {
        StartComposing(wizard, target, dcp);
        EXPECT_TRUE(PumpUntil([&] { return wizard.GetActiveIndex() == 4; }, std::chrono::seconds(120)));
        result = wizard.FinishPage().ResultText()->GetValue().utf8_string();
        viewShown = wxWindow::FindWindowById(1001, wizard.FinishPage().GetWindow())->IsShown();
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "SiteComposerFailedFinish.png"));
        Click(&wizard, ID_WIZFINISH);
    });
    const int ended = wizard.DoModal();
    EXPECT_EQ(ended, ID_WIZFINISH);
    EXPECT_EQ(wizard.ExitStatus(ended), ExitFailed);
    // The course site was built below "Course", and still the run reports the other's failure.
    EXPECT_TRUE(fs::exists(target / "Course" / "Index.htm"));
    EXPECT_EQ(result.rfind("合成出现如下错误:\n申报网站合成：", 0), 0u) << result;
    EXPECT_EQ(result.find("合成成功完成"), std::string::npos);
    EXPECT_FALSE(viewShown);
    EXPECT_FALSE(fs::exists(target / "Upload.ini"));
}

TEST_F(SiteComposerUiTest, CancelOrEscapeOnTheProgressPageAsksFirstAndLeavesNoDatabase)
{
    // Enough bytes that the copy is still running when Cancel comes.
    WriteBytes(temp / "数据结构" / "课程网站" / "Data" / "Courseware" / "NodeResource" / "N9" / "big.bin",
               std::string(64 << 20, 'x'));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "the Cancel button");
        CDialogHook hook(wxID_OK);
        const fs::path target = temp / (byEscape ? "escaped" : "cancelled");
        CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
        Prepare(wizard);
        bool asked = false;
        wizard.CallAfter([&] {
            // The keys go to the active window: the wizard is made active before the copy starts.
            EXPECT_TRUE(PumpUntil([&] { return wizard.IsActive(); }, std::chrono::seconds(10)));
            StartComposing(wizard, target);
            if (byEscape) {
                wxUIActionSimulator keys;
                keys.Char(WXK_ESCAPE);
            } else {
                Click(&wizard, wxID_CANCEL);
            }
            asked = PumpUntil([&] { return !hook.messages.empty() || !wizard.IsShown(); }, std::chrono::seconds(10));
            // Without the question the wizard composes on to its finish page: the test ends it.
            if (!asked && wizard.IsShown())
                wizard.EndModal(IDCANCEL);
            // On a busy machine the run may end before the answer: then the finish page says how.
            if (wizard.IsShown() && wizard.GetActiveIndex() == 4)
                Click(&wizard, ID_WIZFINISH);
        });
        const int ended = wizard.DoModal();
        EXPECT_TRUE(asked);
        if (ended == ID_WIZFINISH) {
            EXPECT_TRUE(wizard.ProgressPage().Logic().HasEnded());
            EXPECT_EQ(wizard.ExitStatus(ended), ExitSucceeded);
            EXPECT_TRUE(fs::exists(target / "Index.htm"));
            continue;
        }
        EXPECT_EQ(ended, IDCANCEL);
        EXPECT_EQ(wizard.ExitStatus(ended), ExitCancelled);
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, "您确定取消操作吗？");
        EXPECT_EQ(hook.messages[0].caption, "提示");
        EXPECT_FALSE(wizard.ProgressPage().Logic().IsComposing());
        EXPECT_FALSE(fs::exists(target / "KTCourse.mdb"));
        EXPECT_FALSE(fs::exists(target / "Index.htm") && fs::exists(target / "Content" / "ViewContent3.htm"));
    }
}

// A cancel that comes while the copy runs: the progress page says at once that it is cancelling,
// then that it removes the unfinished work, its bar moving as the files go, and stays painted
// meanwhile; the target is not made.
TEST_F(SiteComposerUiTest, ACancelSaysSoWhileTheUnfinishedWorkIsRemoved)
{
    const fs::path resource = temp / "数据结构" / "课程网站" / "Data" / "Courseware" / "NodeResource" / "N9";
    // Many files before the big one in the copy's order, so that there is work to remove.
    for (int i = 0; i < 6000; ++i)
        WriteBytes(resource / "aa" / ("page" + std::to_string(i) + ".htm"), "<p>页</p>");
    WriteBytes(resource / "big.bin", std::string(64 << 20, 'x'));
    CDialogHook hook(wxID_OK);
    const fs::path target = temp / "取消的合成";
    CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
    Prepare(wizard);
    CStatusWatch watch(wizard, "正在取消合成，删除未完成的合成结果...",
                       fs::path(SUITE_BINARY_DIR) / "screenshots" / "sitecomposer-cancel-removing.png");
    wizard.CallAfter([&] {
        StartComposing(wizard, target);
        auto* status = dynamic_cast<wxStaticText*>(wizard.ProgressPage().GetWindow()->FindWindow(1006));
        ASSERT_TRUE(status);
        EXPECT_TRUE(PumpUntil([&] { return status->GetLabel().Contains("big.bin"); }, std::chrono::seconds(60)));
        // The status line as the page shows it while the cancel waits for the compose thread.
        watch.Start();
        Click(&wizard, wxID_CANCEL);
        watch.Stop();
    });
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "您确定取消操作吗？");
    const std::vector<std::string>& texts = watch.texts;
    const auto cancelling = std::find(texts.begin(), texts.end(), "正在取消合成，请稍候...");
    const auto removing = std::find(texts.begin(), texts.end(), "正在取消合成，删除未完成的合成结果...");
    EXPECT_NE(cancelling, texts.end()) << ::testing::PrintToString(texts);
    EXPECT_NE(removing, texts.end()) << ::testing::PrintToString(texts);
    EXPECT_LT(cancelling, removing);
    EXPECT_GT(watch.position, 0);
    EXPECT_TRUE(watch.shot);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(CComposingFolder::FolderFor(target)));
}

// A recompose over a large earlier site: the new site takes the old one's place, then the old one
// is removed with the page's bar moving; a cancel that comes meanwhile is too late, and the page
// says what goes on rather than that it cancels, then ends on the finish page as a success.
TEST_F(SiteComposerUiTest, ACancelWhileTheReplacedSiteIsRemovedEndsAsTheSuccessItIs)
{
    const fs::path target = temp / "重新合成";
    WriteBytes(target / "Content" / "ViewContent3.htm", "the earlier site");
    for (int folder = 0; folder < 300; ++folder)
        for (int i = 0; i < 100; ++i)
            WriteBytes(target / "Content" / ("N" + std::to_string(1000 + folder)) / (std::to_string(i) + ".htm"), "旧");
    CDialogHook hook(wxID_OK);
    CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
    Prepare(wizard);
    std::string result;
    CStatusWatch watch(wizard, CBookCompiler::ReplacedText,
                       fs::path(SUITE_BINARY_DIR) / "screenshots" / "sitecomposer-replaced-removing.png");
    wizard.CallAfter([&] {
        StartComposing(wizard, target);
        auto* status = dynamic_cast<wxStaticText*>(wizard.ProgressPage().GetWindow()->FindWindow(1006));
        ASSERT_TRUE(status);
        const wxString removing = wxString::FromUTF8(CBookCompiler::ReplacedText);
        EXPECT_TRUE(PumpUntil([&] { return status->GetLabel() == removing; }, std::chrono::seconds(120)));
        watch.Start();
        Click(&wizard, wxID_CANCEL);
        EXPECT_TRUE(PumpUntil([&] { return wizard.GetActiveIndex() == 4; }, std::chrono::seconds(120)));
        watch.Stop();
        result = wizard.FinishPage().ResultText()->GetValue().utf8_string();
        Click(&wizard, ID_WIZFINISH);
    });
    const int ended = wizard.DoModal();
    EXPECT_EQ(ended, ID_WIZFINISH);
    EXPECT_EQ(wizard.ExitStatus(ended), ExitSucceeded);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "您确定取消操作吗？");
    EXPECT_EQ(result, "合成成功完成！\n取消的请求到达时合成已经完成，新的内容已经放入目标文件夹。");
    // After the cancel the page speaks of the removal, its bar moving, never of a cancel's work.
    const std::vector<std::string>& texts = watch.texts;
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.rfind("正在取消合成", 0) == 0;
    })) << ::testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), CBookCompiler::ReplacedText), texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_GT(watch.position, 0);
    EXPECT_TRUE(watch.shot);
    EXPECT_TRUE(fs::exists(target / "Content" / "LoadNode5.htm"));
    EXPECT_FALSE(fs::exists(target / "Content" / "N1000"));
    EXPECT_FALSE(fs::exists(CComposingFolder::FolderFor(target)));
}

// The first page of a course-site run and of an application-website run reads its caption in the
// title bar, as the X server holds it for the window manager.
TEST_F(SiteComposerUiTest, TheSettingsPagesShowTheirCaptions)
{
    const fs::path dcp = ApplicationProject();
    const struct {
        std::string argument;
        int page;
        const char* caption;
        const char* shot;
    } runs[] = {
        {project.string() + "|H", 1, "合成向导--课程网站设置", "sitecomposer-course-site-caption.png"},
        {dcp.string(), 0, "合成向导--申报网站设置", "sitecomposer-application-site-caption.png"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.argument);
        ComposeCommandLine argument;
        ASSERT_TRUE(argument.Parse(run.argument));
        CCompilerWizard wizard("合成向导", nullptr, argument, kProgram, kProgram / "Projects");
        std::string title;
        wizard.CallAfter([&] {
            ASSERT_TRUE(PumpUntil([&] { return wizard.IsShown() && wizard.GetActiveIndex() == run.page; },
                                  std::chrono::seconds(20)));
            PumpUntil([&] { return Tamrovel::Test::TitleOnScreen(&wizard) == run.caption; }, std::chrono::seconds(5));
            title = Tamrovel::Test::TitleOnScreen(&wizard);
            EXPECT_TRUE(
                Tamrovel::Test::SaveFramedScreenshot(&wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" / run.shot));
            Click(&wizard, wxID_CANCEL);
        });
        EXPECT_EQ(wizard.DoModal(), IDCANCEL);
        EXPECT_EQ(title, run.caption);
    }
}

// Each settings page opens with the caret in its box, the box the teacher types into, and keeps it
// once the window manager has made the wizard active: not on the check box "合申报网站一起合成" or
// the radio "HTML格式(&H)" before it, on which GTK draws no focus. The application-website page,
// reached again by Back from the target page, has it there again.
TEST_F(SiteComposerUiTest, EachSettingsPageOpensWithTheCaretInItsBox)
{
    const fs::path dcp = ApplicationProject();
    const struct {
        std::string argument;
        int page;
        int box;
        bool byBack;
        const char* shot;
    } runs[] = {
        {project.string() + "|H", 1, 1000, false, "sitecomposer-course-site-first-focus.png"},
        {dcp.string(), 0, 1002, false, "sitecomposer-application-site-first-focus.png"},
        {dcp.string(), 0, 1002, true, "sitecomposer-application-site-focus-after-back.png"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.shot);
        ComposeCommandLine argument;
        ASSERT_TRUE(argument.Parse(run.argument));
        CDialogHook hook(wxID_OK);
        CCompilerWizard wizard("合成向导", nullptr, argument, kProgram, kProgram / "Projects");
        wxWindow* box = nullptr;
        bool active = false, shot = false, focused = false;
        wizard.CallAfter([&] {
            active = PumpUntil([&] { return wizard.IsActive() && wizard.GetActiveIndex() == run.page; },
                               std::chrono::seconds(20));
            box = wxWindow::FindWindowById(run.box, wizard.GetActivePage()->GetWindow());
            if (run.byBack) {
                // The course site of the same course to link to; on the target page the teacher
                // types into its box, then goes back.
                dynamic_cast<wxTextCtrl*>(box)->SetValue(wxString::FromUTF8(project.string()));
                Click(&wizard, ID_WIZNEXT);
                EXPECT_EQ(wizard.GetActiveIndex(), 2);
                wizard.DestDirPage().DirEdit()->SetFocus();
                Click(&wizard, ID_WIZBACK);
                EXPECT_EQ(wizard.GetActiveIndex(), run.page);
            }
            shot = Tamrovel::Test::SaveFramedScreenshot(&wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" / run.shot);
            focused = Tamrovel::Test::HasKeyboardFocus(box);
            Click(&wizard, wxID_CANCEL);
        });
        EXPECT_EQ(wizard.DoModal(), IDCANCEL);
        EXPECT_TRUE(active);
        EXPECT_TRUE(shot);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(focused);
        EXPECT_TRUE(hook.messages.empty());
    }
}

// Every file below the folder by its relative path, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
    return files;
}

// A colleague's course remembers a folder of the teacher's own as its last target: the target page
// shows it as a proposal from the course's settings, and 开始合成 asks, naming the folder, before
// anything is written. 否, Escape and the box's close box each keep the page and every file byte for
// byte; 是 composes, and of the teacher's files only the one the site writes itself (Index.htm) is
// replaced.
TEST_F(SiteComposerUiTest, AFolderOfTheTeachersOwnIsAskedAboutFirst)
{
    const fs::path target = temp / "老师的文件夹";
    const std::map<std::string, std::string> mine = {
        {"Index.htm", "<p>我的主页</p>"}, {"Css/my.css", "body{}"}, {"Content/notes.txt", "笔记"}};
    for (const auto& [file, bytes] : mine)
        WriteBytes(target / file, bytes);
    CCourseProjectFile settings;
    settings.SetFileName(project);
    ASSERT_TRUE(settings.Read());
    settings.SetLastDir(target.string());
    ASSERT_TRUE(settings.Write());

    const fs::path shots = fs::path(SUITE_BINARY_DIR) / "screenshots";
    CDialogHook hook(wxID_NONE);
    CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
    Prepare(wizard);
    std::string proposed, note, result;
    using Tamrovel::Test::CMessageBoxClicker;
    const struct {
        int answer;
        const char* name;
    } declines[] = {
        {wxID_NO, "no"}, {CMessageBoxClicker::kEscapeKey, "escape"}, {CMessageBoxClicker::kCloseBox, "close-box"}};
    std::map<std::string, int> pageAfter;
    std::map<std::string, std::map<std::string, std::string>> filesAfter;
    std::map<std::string, bool> answered;
    bool shot = false;
    wizard.CallAfter([&] {
        EXPECT_TRUE(PumpUntil([&] { return wizard.IsShown() && wizard.GetActiveIndex() == 1; }, std::chrono::seconds(20)));
        dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(1023, &wizard))->SetValue(false);
        Click(&wizard, ID_WIZNEXT);
        proposed = wizard.DestDirPage().DirEdit()->GetValue().utf8_string();
        for (wxWindow* child : wizard.DestDirPage().GetWindow()->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child);
                text && text->GetLabel().Contains(wxString::FromUTF8("课程设置")))
                note = text->GetLabel().utf8_string();
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&wizard, shots / "sitecomposer-proposed-target.png"));
        for (const auto& decline : declines) {
            {
                const CMessageBoxClicker no(
                    decline.answer, decline.answer == wxID_NO ? shots / "sitecomposer-target-question.png" : fs::path());
                Click(&wizard, ID_WIZNEXT);
                answered[decline.name] = PumpUntil([&] { return no.Answered(); }, std::chrono::seconds(20));
                if (decline.answer == wxID_NO)
                    shot = no.Shot();
            }
            // The box has gone and its answer is in before the page is looked at.
            Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
            pageAfter[decline.name] = wizard.GetActiveIndex();
            filesAfter[decline.name] = FilesBelow(target);
            EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(
                &wizard, shots / ("sitecomposer-target-declined-" + std::string(decline.name) + ".png")));
        }
        {
            const Tamrovel::Test::CMessageBoxClicker yes(wxID_YES);
            Click(&wizard, ID_WIZNEXT);
            PumpUntil([&] { return yes.Answered(); }, std::chrono::seconds(20));
        }
        EXPECT_TRUE(PumpUntil([&] { return wizard.GetActiveIndex() == 4; }, std::chrono::seconds(120)));
        result = wizard.FinishPage().ResultText()->GetValue().utf8_string();
        Click(&wizard, ID_WIZFINISH);
    });
    const int ended = wizard.DoModal();
    EXPECT_EQ(ended, ID_WIZFINISH);
    EXPECT_EQ(proposed, target.string());
    EXPECT_EQ(note, "这是课程设置中记下的上次合成的文件夹，请您确认。");
    EXPECT_TRUE(shot);
    ASSERT_EQ(hook.messages.size(), 4u);
    EXPECT_EQ(hook.messages[0].text, "目标文件夹 " + target.string() +
                                         " 中已有别的文件，它不是以前合成的课程网站或数据包。\n合成会写入这个文件夹："
                                         "与合成结果同名的文件将被替换，其余文件保留。\n\n您确定要合成到这个文件夹吗？");
    EXPECT_EQ(hook.messages[0].caption, "提示");
    EXPECT_TRUE(hook.messages[0].style & wxYES_NO);
    EXPECT_TRUE(hook.messages[0].style & wxICON_QUESTION);
    EXPECT_TRUE(hook.messages[0].style & wxNO_DEFAULT) << "Enter would write into the teacher's folder";
    // 否, Escape, the close box: the page stays, and not a byte of the folder changed.
    for (const auto& decline : declines) {
        SCOPED_TRACE(decline.name);
        EXPECT_TRUE(answered[decline.name]);
        EXPECT_EQ(pageAfter[decline.name], 2);
        EXPECT_EQ(filesAfter[decline.name], mine);
    }
    EXPECT_FALSE(fs::exists(CComposingFolder::FolderFor(target)));
    // 是: the site is there beside the teacher's files.
    EXPECT_EQ(result, "合成成功完成！");
    EXPECT_TRUE(fs::exists(target / "Content" / "LoadNode5.htm"));
    EXPECT_EQ(ReadBytes(target / "Css" / "my.css"), mine.at("Css/my.css"));
    EXPECT_EQ(ReadBytes(target / "Content" / "notes.txt"), mine.at("Content/notes.txt"));
    EXPECT_NE(ReadBytes(target / "Index.htm"), mine.at("Index.htm"));
}

// A run with the application website, whose composition would remove a folder's other files, is
// refused such a folder on the target page with the reason and no question; the page stays, with
// Back, and the folder is untouched.
TEST_F(SiteComposerUiTest, AnApplicationWebsiteRunRefusesAFolderOfSomeonesOwnOnTheTargetPage)
{
    const fs::path dcp = ApplicationProject();
    const fs::path target = temp / "我的文件夹";
    WriteBytes(target / "notes.txt", "notes");
    const fs::path shots = fs::path(SUITE_BINARY_DIR) / "screenshots";
    CDialogHook hook(wxID_NONE);
    CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
    Prepare(wizard);
    int pageAfter = -1;
    bool backAfter = false, shot = false;
    wizard.CallAfter([&] {
        EXPECT_TRUE(PumpUntil([&] { return wizard.IsShown() && wizard.GetActiveIndex() == 1; }, std::chrono::seconds(20)));
        dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(1023, &wizard))->SetValue(true);
        auto* edit = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(1000, &wizard));
        edit->Enable();
        edit->SetValue(wxString::FromUTF8(dcp.string()));
        Click(&wizard, ID_WIZNEXT);
        wizard.DestDirPage().DirEdit()->SetValue(wxString::FromUTF8(target.string()));
        {
            const Tamrovel::Test::CMessageBoxClicker ok(wxID_OK, shots / "sitecomposer-application-target-refused.png");
            Click(&wizard, ID_WIZNEXT);
            PumpUntil([&] { return ok.Answered(); }, std::chrono::seconds(20));
            shot = ok.Shot();
        }
        pageAfter = wizard.GetActiveIndex();
        backAfter = wxWindow::FindWindowById(ID_WIZBACK, &wizard)->IsEnabled();
        wizard.EndModal(IDCANCEL);
    });
    wizard.DoModal();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "目标文件夹 " + target.string() +
                                         " 中已有其他文件，合成申报网站会删除它们。请您另选一个空文件夹或新文件夹！");
    EXPECT_TRUE(hook.messages[0].style & wxICON_EXCLAMATION);
    EXPECT_FALSE(hook.messages[0].style & wxYES_NO);
    EXPECT_TRUE(shot);
    EXPECT_EQ(pageAfter, 2);
    EXPECT_TRUE(backAfter);
    EXPECT_EQ(FilesBelow(target), (std::map<std::string, std::string>{{"notes.txt", "notes"}}));
    EXPECT_FALSE(fs::exists(CComposingFolder::FolderFor(target)));
}

TEST_F(SiteComposerUiTest, CancelBeforeTheProgressPageClosesWithoutAQuestion)
{
    CDialogHook hook(wxID_OK);
    CCompilerWizard wizard("合成向导", nullptr, line, kProgram, kProgram / "Projects");
    wizard.CallAfter([&] {
        ASSERT_TRUE(PumpUntil([&] { return wizard.IsShown() && wizard.GetActiveIndex() == 1; }, std::chrono::seconds(20)));
        Click(&wizard, wxID_CANCEL);
    });
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    EXPECT_TRUE(hook.messages.empty());
}

TEST(IconButtonUiTest, NumberedPicturesWithTheirTransparentColour)
{
    CIconButton::SetPictureFolder(kProgram / "SiteComposerRes");
    wxFrame frame(nullptr, wxID_ANY, "icon");
    auto* button = new CIconButton(&frame, 1063);
    EXPECT_EQ(button->SetBitmaps(137, 0xFFFFFF), 0u);
    EXPECT_TRUE(button->GetShownBitmap().IsOk());
    EXPECT_NE(button->GetShownBitmap().GetMask(), nullptr);
    EXPECT_EQ(button->GetShownBitmap().GetWidth(), 16);
    EXPECT_EQ(button->SetBitmaps(999, 0xFFFFFF), 1u);
    EXPECT_FALSE(button->GetShownBitmap().IsOk());  // a failed setting drops the earlier pictures

    button->SetCheck(1);
    EXPECT_EQ(button->GetCheck(), 0);  // only in check mode
    button->SetCheckMode(true);
    button->SetCheck(5);
    EXPECT_EQ(button->GetCheck(), 1);
    EXPECT_TRUE(button->m_bShowDisabledBitmap);
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
