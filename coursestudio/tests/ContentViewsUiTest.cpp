// ctest-labels: office
// The content view and the tool-button view on sections of a course of the test: a page shown
// in the pane, a new-window section in a browser window of our own, an Office file section with
// its buttons, turned into a page section, and a video section whose preview and re-recording
// need the player and the recorder.

#include "coursestore/NodeFile.h"
#include "coursestore/NodeFileParam.h"
#include "desktop/FileType.h"
#include "desktop/OfficeRun.h"
#include "coursestudio/PromptViewText.h"
#include "coursestudio/windows/ShowContentView.h"
#include "coursestudio/windows/ToolBtnView.h"
#include "support/TreeCourse.h"
#include "support/TreeWindowFixture.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

namespace fs = std::filesystem;
using namespace Tamrovel::Test;

// Hands the run to RunUiTests rather than starting gtest directly.
int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

using namespace TreeWindowTest;

class ContentViewsUiTest : public testing::Test {
protected:
    // Each test gets a fresh, shown 640x480 frame that its view fills.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("栏目内容"), wxDefaultPosition, wxSize(640, 480));
        frame->Show();
    }
    void TearDown() override
    {
        frame->Hide();
        // wxWidgets destroys a top-level window only once pending events are handled, so the short
        // pump that follows lets the frame and its view go before the next test.
        frame->Destroy();
        PumpEvents(std::chrono::milliseconds(50));
    }
    // A section holding a copy of the file.
    CNodeFile Section(const std::string& title, const fs::path& file, int openType = 0,
                      const std::string& comment = "讲义")
    {
        // The added row's id names the section that the CNodeFile below wraps.
        const int id = course.Add(3, title);
        CNodeFile node(course, id, title, -1);
        NodeFileParam param;
        // CreateOutsideFile builds the section's content from the given file. An openType of 1, as
        // the new-window test passes, asks for the section to open in a window of its own.
        param.nCreateType = CreateOutsideFile;
        param.nOpenType = openType;
        param.strOutsideFile = file.string();
        param.strComment = comment;
        node.CreateContent(param);
        return node;
    }
    // Gives the view the whole frame through a fresh sizer, then pumps events so it is laid out
    // and drawn before a test reads its controls.
    template <class View>
    View* Place(View* view)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        PumpEvents(std::chrono::milliseconds(100));
        return view;
    }

    CTreeCourse course;
    // The fake host records each view the sections ask it to open (kind and id) and holds the
    // media flags that the video tests change.
    CFakeHost host;
    // The frame is created in SetUp and destroyed in TearDown; wxWidgets owns it, so the test
    // never deletes it.
    wxFrame* frame = nullptr;
};

TEST_F(ContentViewsUiTest, OfficeSectionShowsItsButtonsAndBecomesAPage)
{
    // A Word document made by LibreOffice from a page.
    const fs::path work = course.Folder() / "work";
    WriteFile(work / "letter.html",
              "<html><head><meta charset=\"utf-8\"></head><body><p>Word 文档内容</p></body></html>");
    // The Word file is made by a real office conversion of a small page, allowed up to two
    // minutes, so the test needs that office program.
    const Tamrovel::OfficeConvertResult word = Tamrovel::RunOfficeConvert(
        {work / "letter.html", "docx:MS Word 2007 XML", work / "office"}, std::chrono::seconds(120));
    ASSERT_TRUE(word.Succeeded()) << word.Reason;
    CNodeFile office = Section("文档", word.Output);
    ASSERT_EQ(office.GetType(), NodeContentFile);

    auto* view = Place(new CToolBtnView(frame, host));
    view->ShowNode(&office);
    // Raising the frame and pumping gives the Office button row time to show before it is checked.
    frame->Raise();
    PumpEvents(std::chrono::milliseconds(300));
    EXPECT_TRUE(view->IsOffice());
    auto* convert = dynamic_cast<wxButton*>(view->FindWindow(CToolBtnView::IDC_SAVE_AS_HTML));
    ASSERT_NE(convert, nullptr);
    EXPECT_TRUE(convert->IsShown());
    EXPECT_EQ(view->FindWindow(CToolBtnView::IDC_VIEW)->GetLabel().utf8_string(), "下载(&D)");
    EXPECT_TRUE(SaveWindowScreenshot(frame, kScreenshots / "ToolButtonViewOffice.png"));

    CDialogHook hook(wxID_OK);
    // Success shows no message; the section's content becomes a .htm page, and the host is asked
    // to show it with the section's own view kind and id.
    view->SaveAsHtml();
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(fs::path(office.GetContentPath()).extension(), ".htm");
    ASSERT_FALSE(host.views.empty());
    EXPECT_EQ(host.views.back().kind, office.GetViewKind());
    EXPECT_EQ(host.views.back().id, office.GetId());

    // A file that is neither Office nor a page: no conversion button.
    WriteFile(work / "data.zip", "PK\x03\x04");
    CNodeFile archive = Section("压缩包", work / "data.zip");
    // The same view and button are reused, so showing a non-Office section must hide the
    // conversion button rather than leave it from before.
    view->ShowNode(&archive);
    EXPECT_FALSE(view->IsOffice());
    EXPECT_FALSE(convert->IsShown());
}

// Office files as other programs left them: LibreOffice's Word document cut short offers its
// conversion, which says which file failed and why, in Chinese, and keeps the section's file; a
// table of text named .xls shows as what it holds, without the conversion.
TEST_F(ContentViewsUiTest, AnOfficeFileThatIsDamagedOrNoneSaysSo)
{
    const fs::path fixtures = fs::path(SUITE_SOURCE_DIR) / "coursestore" / "tests" / "fixtures" / "office";
    CNodeFile damaged = Section("课程大纲", fixtures / "课程大纲-截断.docx");
    auto* view = Place(new CToolBtnView(frame, host));
    view->ShowNode(&damaged);
    frame->Raise();
    PumpEvents(std::chrono::milliseconds(300));
    ASSERT_TRUE(view->IsOffice());
    {
        // The hook records the message text, while the clicker answers the box with OK and saves
        // its screenshot; both are checked before the scope ends.
        CDialogHook hook(wxID_NONE);
        const CMessageBoxClicker shown(wxID_OK, kScreenshots / "ToolButtonViewDamagedDocument.png");
        view->SaveAsHtml();
        ASSERT_EQ(hook.messages.size(), 1u);
        // The failure names the section's content file and the reason, and the content path stays
        // the .docx, so no view is opened.
        EXPECT_EQ(hook.messages[0].text, "另存为HTML失败！\n文件：" + damaged.GetContentPath() +
                                             "\n原因：LibreOffice无法读取该文件，文件可能已损坏或不完整。");
        EXPECT_TRUE(shown.Answered());
        EXPECT_TRUE(shown.Shot());
    }
    EXPECT_EQ(fs::path(damaged.GetContentPath()).extension(), ".docx");
    EXPECT_TRUE(host.views.empty());

    // Clearing first makes the count below cover only the messages from adding the table.
    course.messages.clear();
    CNodeFile table = Section("成绩", fixtures / "成绩表.xls");
    ASSERT_EQ(course.messages.size(), 1u) << "adding it said nothing";
    view->ShowNode(&table);
    PumpEvents(std::chrono::milliseconds(300));
    EXPECT_FALSE(view->IsOffice());
    // The kind shown is the one for .txt, so the view reports the file by what it holds rather
    // than by its .xls name.
    EXPECT_EQ(view->FindWindow(CToolBtnView::IDC_KIND)->GetLabel().utf8_string(), Tamrovel::GetFileTypeName(".txt"));
    EXPECT_TRUE(SaveWindowScreenshot(frame, kScreenshots / "ToolButtonViewTextNamedXls.png"));
}

TEST_F(ContentViewsUiTest, PageShowsInThePaneAndANewWindowSectionInItsOwnWindow)
{
    const fs::path page = course.Folder() / "第一页.htm";
    WriteFile(page, "<html><head><meta charset=\"utf-8\"></head><body><h1>页面内容</h1></body></html>");
    CNodeFile pageSection = Section("页面", page);
    auto* view = Place(new CShowContentView(frame, host));
    view->ShowNode(&pageSection);
    std::string text;
    ASSERT_TRUE(view->GetBrowser().GetBrowserBodyInnerText(text));
    EXPECT_NE(text.find("页面内容"), std::string::npos);
    // A page shown in the pane asks the host for no view of its own.
    EXPECT_TRUE(host.views.empty());
    PumpEvents(std::chrono::milliseconds(200));
    EXPECT_TRUE(SaveWindowScreenshot(frame, kScreenshots / "ContentViewPage.png"));

    // The same page with open type 1 is shown in a separate 800x600 window, and the host is asked
    // for one view with the section's id.
    CNodeFile windowSection = Section("新窗口", page, 1);
    view->ShowNode(&windowSection);
    ASSERT_EQ(host.views.size(), 1u);
    EXPECT_EQ(host.views[0].kind, 6);
    EXPECT_EQ(host.views[0].id, windowSection.GetId());
    ASSERT_NE(view->GetNewWindow(), nullptr);
    EXPECT_EQ(view->GetNewWindow()->GetSize(), wxSize(800, 600));
    view->GetNewWindow()->Hide();
    // The test hides and destroys that window itself, since the frame's teardown does not cover
    // it.
    view->GetNewWindow()->Destroy();

    // Hiding the view blanks its browser.
    view->Hide();
    PumpEvents(std::chrono::milliseconds(300));
    std::string url;
    // After hiding and pumping, the browser has been sent to about:blank.
    view->GetBrowser().GetURL(url);
    EXPECT_EQ(url, "about:blank");
}

TEST_F(ContentViewsUiTest, ReRecordingWithoutTheRecorderSaysWhatIsMissingAndKeepsThePrompt)
{
    const int id = course.Add(3, "录像");
    CNodeFile video(course, id, "录像", NodeContentVideo);
    auto* view = Place(new CToolBtnView(frame, host));
    view->ShowNode(&video);
    EXPECT_EQ(view->FindWindow(CToolBtnView::IDC_EDIT)->GetLabel().utf8_string(), "重录(&E)");

    // The host found neither the recorder nor the player.
    ASSERT_FALSE(host.media.bEncoder || host.media.bPlayer);
    // Any dialog other than the message box fails the test and is cancelled, so refusing must not
    // open the recorder or any other window.
    CDialogHook hook(wxID_OK, [](wxDialog* dialog) {
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
        return int(wxID_CANCEL);
    });
    // With neither program found, editing only shows the refusal that RecordRefusal gives for both
    // flags false.
    view->OnEdit();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, CToolBtnViewLogic::RecordRefusal(false, false));
    EXPECT_EQ(hook.messages[0].caption, "提示");
    // The one view request of kind 6 is still made for the video section, and its type stays
    // video.
    ASSERT_EQ(host.views.size(), 1u);
    EXPECT_EQ(host.views[0].kind, 6);
    EXPECT_EQ(host.views[0].id, id);
    EXPECT_EQ(video.GetType(), NodeContentVideo);
}

TEST_F(ContentViewsUiTest, VideoPreviewIsRefusedWithoutThePlayer)
{
    const int id = course.Add(3, "录像");
    CNodeFile video(course, id, "录像", NodeContentVideo);
    auto* view = Place(new CToolBtnView(frame, host));
    view->ShowNode(&video);
    EXPECT_EQ(view->FindWindow(CToolBtnView::IDC_VIEW)->GetLabel().utf8_string(), "预览(&V)");
    EXPECT_TRUE(SaveWindowScreenshot(frame, kScreenshots / "ToolButtonViewVideo.png"));

    // The program finds no player: the frame made no video preview to show.
    host.media = {.bPlayer = false, .bEncoder = true};
    const auto noDialog = [](wxDialog* dialog) {
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
        return int(wxID_CANCEL);
    };
    {
        CDialogHook hook(wxID_OK, noDialog);
        view->OnView();
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, "系统检测到您的计算机没有安装Windows Media Player 9, 无法预览视频。");
        EXPECT_EQ(hook.messages[0].caption, "提示");
        EXPECT_TRUE(hook.messages[0].style & wxICON_INFORMATION);
        EXPECT_TRUE(host.views.empty());
    }

    // With the player found, the same call shows no message and asks for a ViewVideoPreview of the
    // section.
    host.media.bPlayer = true;
    CDialogHook hook(wxID_OK, noDialog);
    view->OnView();
    EXPECT_TRUE(hook.messages.empty());
    ASSERT_EQ(host.views.size(), 1u);
    EXPECT_EQ(host.views[0].kind, ViewVideoPreview);
    EXPECT_EQ(host.views[0].id, id);
}

// A video section shown after a file section shows its own fields: its kind and no file name or
// comment of the file before it.
TEST_F(ContentViewsUiTest, VideoAfterAFileSectionShowsOnlyItsOwnFields)
{
    const fs::path work = course.Folder() / "work";
    WriteFile(work / "教学日历.xls", "xls");
    CNodeFile calendar = Section("教学日历", work / "教学日历.xls", 0, "本学期的教学进度安排");
    const int id = course.Add(3, "1.2 课堂录像");
    CNodeFile video(course, id, "1.2 课堂录像", NodeContentVideo);
    auto* view = Place(new CToolBtnView(frame, host));
    // Both helpers read the controls afresh each time, so they show what the view holds after the
    // last ShowNode.
    const auto field = [view](int control) { return view->FindWindow(control)->GetLabel().utf8_string(); };
    const auto comment = [view] {
        return dynamic_cast<wxTextCtrl*>(view->FindWindow(CToolBtnView::IDC_COMMENT))->GetValue().utf8_string();
    };

    view->ShowNode(&calendar);
    EXPECT_EQ(field(CToolBtnView::IDC_FILE_NAME), "教学日历.xls");
    EXPECT_EQ(comment(), "本学期的教学进度安排");

    view->ShowNode(&video);
    frame->Raise();
    PumpEvents(std::chrono::milliseconds(300));
    EXPECT_EQ(field(CToolBtnView::IDC_KIND), "视频");
    // Showing the video must clear the file name and comment left from the calendar section, not
    // keep them.
    EXPECT_EQ(field(CToolBtnView::IDC_FILE_NAME), "");
    EXPECT_EQ(comment(), "");
    EXPECT_EQ(field(CToolBtnView::IDC_VIEW), "预览(&V)");
    EXPECT_FALSE(view->FindWindow(CToolBtnView::IDC_SAVE_AS_HTML)->IsShown());
    EXPECT_TRUE(SaveWindowScreenshot(frame, kScreenshots / "ToolButtonViewVideoAfterFile.png"));
}

TEST(ToolBtnViewLogicTest, RecordRefusalNamesTheFirstMissingProgram)
{
    const std::string tail = ", 无法启动视频制作工具。\n 请您安装后再次运行。";
    // A false first flag always names the Encoder, whatever the second flag is. Only when the
    // first is true does a false second flag name the Player, and two true flags give an empty
    // text.
    EXPECT_EQ(CToolBtnViewLogic::RecordRefusal(false, true),
              "系统检测到您的计算机没有安装Windows Media Encoder 9" + tail);
    EXPECT_EQ(CToolBtnViewLogic::RecordRefusal(false, false),
              "系统检测到您的计算机没有安装Windows Media Encoder 9" + tail);
    EXPECT_EQ(CToolBtnViewLogic::RecordRefusal(true, false), "系统检测到您的计算机没有安装Windows Media Player 9" + tail);
    EXPECT_EQ(CToolBtnViewLogic::RecordRefusal(true, true), "");
}

}  // namespace
