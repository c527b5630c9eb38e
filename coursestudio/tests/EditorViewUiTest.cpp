// ctest-labels: courseserver
// The HTML editor view on a virtual display with a section page of a test course: a Chinese page
// shown and its screenshot, formatting and inserting, pasting what another program copied, the save that gathers local and remote
// resources, the second save that writes nothing, leaving with Yes/No/Cancel, clearing unused
// resources and switching panes, a save the disk has no room for; a web link made around typed
// text selected with Shift+Home, and a table inserted below a formatted line, both through the tool
// bar and their dialogs as the teacher does it.

#include "coursestudio/EditorCommands.h"
#include "coursestudio/EditorSave.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/InsertVideoDlg.h"
#include "coursestudio/windows/TablePropertyDlg.h"
#include "support/TreeCourse.h"
#include "support/ui/EditorSteps.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/ThreadStatusDlg.h"
#include "promptkit/tests/support/DialogDriver.h"

#include "coursestore/NoSpaceException.h"
#include "foundation/FaultPoint.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/CourseServer.h"
#include "foundation/tests/support/ReadOnlyFolder.h"
#include "foundation/UrlEncoding.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using namespace Tamrovel::Test;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

const fs::path kScreenshots = fs::path(SUITE_BINARY_DIR) / "screenshots";

class CEditorHost : public ITreeViewHost {
public:
    bool ShowRightView(ViewKind kind, CNodeFile*, PromptKind) override
    {
        views.push_back(kind);
        return true;
    }
    bool CanLeaveRightView() override { return true; }
    void MarkCourseChanged() override { ++changes; }
    std::vector<int> views;
    int changes = 0;
};

std::set<std::string> ResNames(const fs::path& res)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(res, ec); !ec && it != fs::directory_iterator(); ++it)
        names.insert(it->path().filename().string());
    return names;
}

class EditorViewUiTest : public testing::Test {
protected:
    void SetUp() override
    {
        pageId = course.Add(3, "第一节");
        otherId = course.Add(3, "第七节");
        for (int id : {pageId, otherId}) {
            CNodeFile node(course, id, id == pageId ? "第一节" : "第七节", NodeContentPage);
            node.CreateContent(NodeFileParam{});
        }
        page = std::make_unique<CNodeFile>(course, pageId, "第一节", NodeContentPage);
        folder = course.GetNodeResourceFolder() / ("N" + std::to_string(pageId));
        WriteFile(folder / "res/photo.png", PngBytes(40, 120, 200));
        const std::string text = "<p>第一节 课程介绍：喆</p>\r\n<img src=\"res/photo.png\">"
                                 "<table border=\"1\" width=\"60%\"><tbody><tr><td>名称</td><td>内容</td></tr>"
                                 "<tr><td>数据结构</td><td>线性表</td></tr></tbody></table>\r\n";
        ASSERT_TRUE(page->SavePage(Tamrovel::ToCp936(text)));

        frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("编辑器"), wxDefaultPosition, wxSize(900, 640));
        view = new CEditorView(frame, host);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        PumpEvents(std::chrono::milliseconds(100));
    }
    void TearDown() override
    {
        frame->Hide();
        frame->Destroy();
        PumpEvents(std::chrono::milliseconds(50));
    }
    std::string Body()
    {
        std::string html;
        EXPECT_TRUE(view->GetEditorContent(html));
        return html;
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
        PumpEvents(std::chrono::milliseconds(30));
    }
    fs::path ContentFile() const { return folder / "Content.htm"; }
    // The page opened with the text, and the keyboard in the design pane on a new line below its
    // last line.
    void OpenOnANewLineBelow(const std::string& text)
    {
        ASSERT_TRUE(page->SavePage(Tamrovel::ToCp936(text)));
        view->ShowNode(page.get());
        PumpEvents(std::chrono::milliseconds(300));
        ASSERT_TRUE(FocusDesignPane(view->GetDesignPane()));
        ASSERT_TRUE(PressKeys("ctrl+End"));
        ASSERT_TRUE(PressKeys("Return"));
    }

    // The steps of an editing session, in order.
    void ShowsThePageAndSavesItUnchanged()
    {
        view->ShowNode(page.get());
        PumpEvents(std::chrono::milliseconds(300));
        EXPECT_NE(Body().find("第一节 课程介绍：喆"), std::string::npos);
        EXPECT_EQ(view->GetCurPane(), 0);
        EXPECT_TRUE(SaveWindowScreenshot(view, kScreenshots / "EditorChinesePage.png"));

        // An unchanged page (written as the pane serialises it): saving asks nothing.
        {
            CDialogHook hook(wxID_CANCEL);
            EXPECT_EQ(view->SaveContent(true, true, true), 1);
            EXPECT_TRUE(hook.messages.empty());
        }
    }
    void MakesBold()
    {
        // Typing and bold.
        ASSERT_TRUE(view->GetDesignPane().SelectElement("p"));
        Command(CEditorView::ID_BOLD);
        EXPECT_NE(Body().find("<b>"), std::string::npos);
    }
    void InsertsPicturesMediaTableAndLinks(Tamrovel::Testing::CourseServer& server, const fs::path& outside)
    {
        auto& design = view->GetDesignPane();
        // Pictures outside res, in res, in a res sub-folder, remote ones and a video, a table and links.
        server.WriteWwwFile("logo.png", PngBytes(200, 60, 60));
        WriteFile(outside / "外面 a.png", PngBytes(60, 200, 60));
        WriteFile(outside / "clip.wmv", "VIDEO");
        WriteFile(folder / "res/in.png", PngBytes(1, 2, 3));
        WriteFile(folder / "res/Sub/Deep.PNG", PngBytes(3, 2, 1));
        WriteFile(folder / "res/板书 图.png", PngBytes(9, 9, 9));
        const std::string seven = Tamrovel::PathToFileUrl(
            (course.GetNodeResourceFolder() / ("N" + std::to_string(otherId)) / "Content.htm").string());
        std::string ownUrl;
        ASSERT_TRUE(design.GetURL(ownUrl));
        ASSERT_TRUE(design.ExecuteIHTMLDocumentCmd("SelectAll"));
        ASSERT_TRUE(design.ExecuteIHTMLDocumentCmd("UnSelect"));
        for (const std::string& snippet :
             {PictureSnippet((outside / "外面 a.png").string()), PictureSnippet((folder / "res/in.png").string()),
              PictureSnippet((folder / "res/Sub/Deep.PNG").string()), std::string("<img src=\"res/板书%20图.png\">"),
              PictureSnippet(server.Url("logo.png")), PictureSnippet(server.Url("missing.png")),
              "<a id=\"innerlink\" href=\"" + seven + "#top\">第七节</a>",
              "<a name=\"self\" href=\"" + ownUrl + "#part\">本页</a>"})
            ASSERT_TRUE(design.InsertBrowserText(snippet)) << snippet;
        {
            CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
                if (auto* video = dynamic_cast<CInsertVideoDlg*>(dialog)) {
                    video->m_strPath = (outside / "clip.wmv").string();
                    video->m_bAutoPlay = false;
                    video->m_bShowControls = true;
                    return wxID_OK;
                }
                return dynamic_cast<CTablePropertyDlg*>(dialog) ? wxID_OK : wxID_CANCEL;
            });
            Command(CEditorView::ID_INSERT_MEDIA);
            Command(CEditorView::ID_INSERT_TABLE);
        }
        EXPECT_NE(Body().find("clip.wmv"), std::string::npos);
        EXPECT_NE(Body().find("<td>&nbsp;</td><td>&nbsp;</td></tr>"), std::string::npos);
    }
    void SaveCopiesResourcesAndRewritesAddresses(const Tamrovel::Testing::CourseServer& server, const fs::path& outside,
                                                 std::set<std::string>& after)
    {
        const std::set<std::string> before = ResNames(folder / "res");
        {
            CDialogHook hook(wxID_OK);
            Command(CEditorView::ID_SAVE);
            ASSERT_EQ(hook.messages.size(), 1u);
            EXPECT_NE(hook.messages[0].text.find("missing.png"), std::string::npos);
            EXPECT_EQ(hook.messages[0].text.find("logo.png"), std::string::npos);
        }
        after = ResNames(folder / "res");
        EXPECT_EQ(after.size(), before.size() + 3);  // the outside picture, the remote one, the video
        const std::string saved = ReadPageText(ContentFile());
        for (const std::string& name : after) {
            if (!before.count(name)) {
                EXPECT_NE(saved.find("src=\"res/" + name + "\""), std::string::npos) << name;
            }
        }
        EXPECT_NE(saved.find("src=\"res/in.png\""), std::string::npos);
        EXPECT_NE(saved.find("src=\"res/Sub/Deep.PNG\""), std::string::npos);
        EXPECT_NE(saved.find("src=\"res/板书%20图.png\""), std::string::npos) << "the escaped name keeps its file";
        EXPECT_NE(saved.find(server.Url("missing.png")), std::string::npos);
        EXPECT_EQ(saved.find(server.Url("logo.png")), std::string::npos);
        EXPECT_EQ(saved.find(outside.string()), std::string::npos);
        EXPECT_NE(saved.find("href=\"../N" + std::to_string(otherId) + "/Content.htm#top\""), std::string::npos);
        EXPECT_NE(saved.find("href=\"#part\""), std::string::npos);
        EXPECT_NE(saved.find("<b>"), std::string::npos);
        const std::string bytes = Tamrovel::File::ReadWholeFile(ContentFile());
        EXPECT_NE(bytes.find(Tamrovel::ToCp936("课程介绍：喆")), std::string::npos);
        EXPECT_EQ(Body(), saved);  // the pane shows the new addresses
        EXPECT_TRUE(SaveWindowScreenshot(view, kScreenshots / "EditorSavedPictures.png"));
        EXPECT_GE(host.changes, 1);
    }
    void SavesWithoutTheFailingPictureThenWritesNothing(const Tamrovel::Testing::CourseServer& server,
                                                        const std::set<std::string>& after)
    {
        // Without the failing picture the page is saved once more; a second save then copies and
        // writes nothing.
        {
            CDialogHook hook(wxID_OK);
            const std::string missing = "<img src=\"" + server.Url("missing.png") + "\">";
            ASSERT_TRUE(view->SetEditorContent(Tamrovel::ReplaceAll(Body(), missing, "")));
            Command(CEditorView::ID_SAVE);
            const std::set<std::string> names = ResNames(folder / "res");
            EXPECT_EQ(names, after);
            const auto written = fs::last_write_time(ContentFile());
            const std::string text = ReadPageText(ContentFile());
            Command(CEditorView::ID_SAVE);
            EXPECT_EQ(view->SaveContent(true, true, true), 1);
            EXPECT_EQ(ResNames(folder / "res"), names);
            EXPECT_EQ(fs::last_write_time(ContentFile()), written);
            EXPECT_EQ(ReadPageText(ContentFile()), text);
            EXPECT_TRUE(hook.messages.empty());
        }
    }
    void ClearsUnusedResources()
    {
        // Clearing unused resources removes exactly the file the page does not mention.
        WriteFile(folder / "res/unused.png", "X");
        WriteFile(folder / "res/photo.png.bak", "X");
        {
            CDialogHook hook(wxID_OK);
            Command(CEditorView::ID_CLEAR_GARBAGE);
            ASSERT_EQ(hook.messages.size(), 1u);
            EXPECT_EQ(hook.messages[0].text, "清除垃圾资源文件成功");
        }
        EXPECT_FALSE(fs::exists(folder / "res/unused.png"));
        EXPECT_FALSE(fs::exists(folder / "res/photo.png.bak"));
        EXPECT_TRUE(fs::exists(folder / "res/photo.png"));
        EXPECT_TRUE(fs::exists(folder / "res/Sub/Deep.PNG"));
        // Links the page does not use stay where they are, and the result names them.
        WriteFile(folder / "elsewhere.png", "X");
        fs::create_symlink(folder / "elsewhere.png", folder / "res/linked.png");
        fs::create_directory_symlink(folder / "res/Sub", folder / "res/linked folder");
        {
            CDialogHook hook(wxID_OK);
            Command(CEditorView::ID_CLEAR_GARBAGE);
            ASSERT_EQ(hook.messages.size(), 1u);
            EXPECT_EQ(hook.messages[0].text,
                      "清除垃圾资源文件成功。\n以下2项是链接，已留在原处：\nlinked folder\nlinked.png");
            EXPECT_EQ(hook.messages[0].caption, "成功");
        }
        EXPECT_TRUE(fs::is_symlink(folder / "res/linked.png"));
        EXPECT_TRUE(fs::is_symlink(folder / "res/linked folder"));
        EXPECT_TRUE(fs::exists(folder / "elsewhere.png"));
        fs::remove(folder / "res/linked.png");
        fs::remove(folder / "res/linked folder");
        fs::remove(folder / "elsewhere.png");
        EXPECT_TRUE(fs::exists(folder / "res/photo.png"));
    }
    void PanesKeepTheText(std::string& current)
    {
        // Panes: source, preview and back keep the text.
        current = Body();
        view->SelectPane(1);
        PumpEvents(std::chrono::milliseconds(50));
        EXPECT_EQ(view->GetSourcePane()->GetValue().utf8_string(), current);
        EXPECT_FALSE(view->GetToolBar(0)->GetToolEnabled(CEditorView::ID_BOLD));
        EXPECT_TRUE(view->GetToolBar(2)->GetToolEnabled(CEditorView::ID_SAVE));
        view->SelectPane(2);
        PumpEvents(std::chrono::milliseconds(50));
        view->SelectPane(0);
        PumpEvents(std::chrono::milliseconds(50));
        EXPECT_EQ(Body(), current);
    }
    void LeavingAChangedPageAsks(const std::string& current)
    {
        auto& design = view->GetDesignPane();
        // Leaving a changed page: Cancel keeps the editor, No drops the change without saving, and the
        // editor then holds the page as saved, asked nothing more, until the pane leaves it.
        ASSERT_TRUE(view->SetEditorContent(current + "<p>改动</p>"));
        {
            CDialogHook hook(wxID_CANCEL);
            EXPECT_FALSE(view->CanLeave(true));
            ASSERT_EQ(hook.messages.size(), 1u);
            EXPECT_EQ(hook.messages[0].text, "该文件内容已改变，您需要保存已修改的内容吗？");
            EXPECT_TRUE(hook.messages[0].style & wxCANCEL);
        }
        std::string url;
        ASSERT_TRUE(design.GetURL(url));
        EXPECT_NE(url, "about:blank");
        {
            CDialogHook hook(wxID_NO);
            EXPECT_TRUE(view->CanLeave(true));
            EXPECT_EQ(hook.messages.size(), 1u);
        }
        EXPECT_EQ(ReadPageText(ContentFile()).find("改动"), std::string::npos);
        EXPECT_EQ(Body(), current);
        ASSERT_TRUE(design.GetURL(url));
        EXPECT_NE(url, "about:blank");
        {
            CDialogHook hook(wxID_YES);
            EXPECT_TRUE(view->CanLeave(true));
            EXPECT_TRUE(hook.messages.empty()) << hook.messages.front().text;
        }
        view->Leave();
        ASSERT_TRUE(design.GetURL(url));
        EXPECT_EQ(url, "about:blank");
    }

    CTreeCourse course;
    int pageId = 0;
    int otherId = 0;
    std::unique_ptr<CNodeFile> page;
    fs::path folder;
    CEditorHost host;
    wxFrame* frame = nullptr;
    CEditorView* view = nullptr;
};

TEST_F(EditorViewUiTest, EditsSavesWithResourcesAndLeaves)
{
    ASSERT_NO_FATAL_FAILURE(ShowsThePageAndSavesItUnchanged());
    ASSERT_NO_FATAL_FAILURE(MakesBold());
    Tamrovel::Testing::CourseServer server;
    const fs::path outside = MakeTempFolder("editor-pictures");
    ASSERT_NO_FATAL_FAILURE(InsertsPicturesMediaTableAndLinks(server, outside));
    std::set<std::string> after;
    ASSERT_NO_FATAL_FAILURE(SaveCopiesResourcesAndRewritesAddresses(server, outside, after));
    ASSERT_NO_FATAL_FAILURE(SavesWithoutTheFailingPictureThenWritesNothing(server, after));
    ASSERT_NO_FATAL_FAILURE(ClearsUnusedResources());
    std::string current;
    ASSERT_NO_FATAL_FAILURE(PanesKeepTheText(current));
    LeavingAChangedPageAsks(current);
}

// What another program copied pastes at the caret with Ctrl+V and with the tool bar's 粘贴: a
// clipboard that offers only text (xclip, as older programs, offers UTF8_STRING alone) as well as
// one that offers HTML.
TEST_F(EditorViewUiTest, WhatAnotherProgramCopiedPastesAtTheCaret)
{
    view->ShowNode(page.get());
    PumpEvents(std::chrono::milliseconds(300));
    auto& design = view->GetDesignPane();
    struct Case {
        const char* target;  // xclip's target, "" for its text alone
        const char* copied;
        bool byKey;
        const char* expected;
    };
    const Case cases[] = {
        {"", "粘贴的中文文字", true, "粘贴的中文文字"},
        {"", "pasted ASCII words", false, "pasted ASCII words"},
        {"", "甲 < 乙 & 丙", true, "甲 &lt; 乙 &amp; 丙"},
        {"text/html", "<b>粗体粘贴</b>", true, "<b>粗体粘贴"},
    };
    // The caret at the end of the first paragraph.
    const auto caretAfterFirstParagraph = [&] {
        return design.ExecuteScript("{ const r = document.createRange();"
                                    "r.selectNodeContents(document.querySelector('p')); r.collapse(false);"
                                    "const s = getSelection(); s.removeAllRanges(); s.addRange(r); }");
    };
    // The keys go where the display's focus is: a click gives it to the design pane.
    frame->Raise();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsActive(); }, std::chrono::seconds(10)));
    const wxRect pane = design.GetWindow()->GetScreenRect();
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(pane.x + pane.width / 2) + " " +
                           std::to_string(pane.y + pane.height - 20) + " click 1")
                              .c_str()),
              0);
    // The click lands when the engine has taken it: the caret then stands after the first
    // paragraph, and a caret the script puts there before would be moved by it.
    const auto clickLanded = [&] {
        CScriptValue landed;
        return design.CallScript("const s = getSelection();"
                                 "return document.hasFocus() && s.rangeCount > 0 &&"
                                 "  !document.querySelector('p').contains(s.anchorNode);",
                                 {}, &landed) &&
               landed.IsTrue();
    };
    ASSERT_TRUE(PumpUntil(clickLanded, std::chrono::seconds(10))) << "the click gave the page no caret";
    for (const Case& c : cases) {
        const fs::path copied = MakeTempFolder("clipboard") / "copied.txt";
        WriteFile(copied, c.copied);
        const std::string target = *c.target ? std::string(" -t ") + c.target : std::string();
        // xclip stays behind as the clipboard's owner until the next copy takes it; it owns the
        // clipboard once its copy reads back.
        ASSERT_EQ(std::system(("xclip -selection clipboard" + target + " -i '" + copied.string() + "'").c_str()), 0);
        const std::string readBack = "xclip -selection clipboard" + target + " -o 2>/dev/null | cmp -s - '" +
                                     copied.string() + "'";
        ASSERT_TRUE(PumpUntil([&] { return std::system(readBack.c_str()) == 0; }, std::chrono::seconds(5)));
        if (c.byKey) {
            ASSERT_TRUE(caretAfterFirstParagraph());
            ASSERT_EQ(std::system("xdotool key --clearmodifiers ctrl+v"), 0);
        } else {
            ASSERT_TRUE(caretAfterFirstParagraph());
            Command(CEditorView::ID_PASTE);
        }
        EXPECT_TRUE(PumpUntil([&] { return Body().find(c.expected) != std::string::npos; }, std::chrono::seconds(10)))
            << c.copied << (c.byKey ? " by Ctrl+V" : " by 粘贴") << ": " << Body();
        const size_t paragraph = Body().find("</p>");
        EXPECT_LT(Body().find(c.expected), paragraph) << "not at the caret: " << Body();
    }
    EXPECT_TRUE(SaveWindowScreenshot(view, kScreenshots / "EditorPastedText.png"));
}

TEST_F(EditorViewUiTest, CancelInTheSaveBoxStopsTheDownloadsBetweenFiles)
{
    view->ShowNode(page.get());
    PumpEvents(std::chrono::milliseconds(300));
    // Two pictures that take seconds each to come.
    Tamrovel::Testing::CourseServer server;
    const std::string first = server.Url("test/trickle?bytes=60&n=1");
    const std::string second = server.Url("test/trickle?bytes=60&n=2");
    ASSERT_TRUE(view->SetEditorContent(Body() + PictureSnippet(first) + PictureSnippet(second)));

    // The box is pressed a few ticks after it shows, while the first picture comes.
    bool pressed = false, shot = false;
    int ticksShown = 0;
    wxTimer presser;
    presser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* box = ShownJobBox("保存");
        if (!box || pressed || ++ticksShown < 8)
            return;
        pressed = true;
        shot = SaveWindowScreenshot(box, kScreenshots / "EditorSaveBox.png");
        Click(box, Tamrovel::Dialog::MFC::CThreadStatusDlg::IDC_BUTTON_CANCEL);
    });
    presser.Start(50);
    CDialogHook hook(wxID_OK);
    Command(CEditorView::ID_SAVE);
    presser.Stop();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(shot);

    // The cancel was confirmed; the page is saved, and the picture not fetched keeps its address
    // and is named to the teacher.
    const std::string saved = ReadPageText(ContentFile());
    EXPECT_NE(saved.find("n=2"), std::string::npos);
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[0].text, "您确定终止操作吗？");
    EXPECT_NE(hook.messages[1].text.find("n=2"), std::string::npos);
}

// The sample course's pages were written by hand, not as the pane serialises them: opening and
// leaving each asks nothing; an edit asks once; after the save command leaving asks nothing.
TEST_F(EditorViewUiTest, OnlyTheTeachersEditsMakeAPageToSave)
{
    auto sample = CTreeCourse::SampleCourse();
    std::vector<std::unique_ptr<CNodeFile>> pages;
    for (const char* title : {"课程简介", "第一章 绪论", "1.1 数据与算法", "课后练习"}) {
        const int id = sample->GetDatabase().GetNodeByTitle(title).Id;
        ASSERT_GT(id, 0) << title;
        pages.push_back(std::make_unique<CNodeFile>(*sample, id, title, NodeContentPage));
    }
    auto visit = [&](CNodeFile& node) {
        view->ShowNode(&node);
        PumpEvents(std::chrono::milliseconds(100));
    };
    for (const auto& node : pages) {
        const std::string before = Tamrovel::File::ReadWholeFile(node->GetContentPath());
        CDialogHook hook(wxID_YES);
        visit(*node);
        EXPECT_TRUE(view->CanLeave(true)) << node->GetTitle();
        EXPECT_TRUE(hook.messages.empty()) << node->GetTitle();
        // Visiting it again, and leaving the source pane unedited, asks nothing either.
        visit(*node);
        view->SelectPane(1);
        PumpEvents(std::chrono::milliseconds(50));
        EXPECT_TRUE(view->CanLeave(true));
        EXPECT_TRUE(hook.messages.empty()) << node->GetTitle();
        EXPECT_EQ(Tamrovel::File::ReadWholeFile(node->GetContentPath()), before) << node->GetTitle();
    }

    CNodeFile& intro = *pages[0];
    visit(intro);
    ASSERT_TRUE(view->GetDesignPane().InsertBrowserText("<p>补充说明</p>"));
    {
        CDialogHook hook(wxID_YES);
        EXPECT_TRUE(view->CanLeave(true));
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, "该文件内容已改变，您需要保存已修改的内容吗？");
    }
    EXPECT_NE(ReadPageText(intro.GetContentPath()).find("补充说明"), std::string::npos);

    visit(intro);
    ASSERT_TRUE(view->GetDesignPane().InsertBrowserText("<p>再补充</p>"));
    {
        CDialogHook hook(wxID_YES);
        Command(CEditorView::ID_SAVE);
        EXPECT_TRUE(view->CanLeave(true));
        EXPECT_TRUE(hook.messages.empty());
    }
    EXPECT_NE(ReadPageText(intro.GetContentPath()).find("再补充"), std::string::npos);
}

// A save the disk has no room for tells the teacher so, with the folder to free, and the page
// stays the old one; once there is room again the same edit saves.
TEST_F(EditorViewUiTest, ASaveThatFindsTheDiskFullSaysSoWithTheFolder)
{
    view->ShowNode(page.get());
    PumpEvents(std::chrono::milliseconds(300));
    const std::string before = Tamrovel::File::ReadWholeFile(ContentFile());
    ASSERT_TRUE(view->GetDesignPane().InsertBrowserText("<p>补充说明</p>"));
    {
        CDialogHook hook(wxID_OK);
        Tamrovel::Fault::Arm(1, Tamrovel::Fault::Action::NoSpace);
        Command(CEditorView::ID_SAVE);
        Tamrovel::Fault::Disarm();
        ASSERT_EQ(hook.messages.size(), 1u);
        // The save's journal entry, in the Data folder where the course's opening settles it, is
        // its first write.
        EXPECT_EQ(hook.messages[0].text,
                  CNoSpaceException(course.GetNodeResourceFolder().parent_path().parent_path()).Message());
        EXPECT_EQ(hook.messages[0].caption, "错误");
    }
    EXPECT_EQ(Tamrovel::File::ReadWholeFile(ContentFile()), before);
    {
        CDialogHook hook(wxID_OK);
        Command(CEditorView::ID_SAVE);
        EXPECT_TRUE(hook.messages.empty());
    }
    EXPECT_NE(ReadPageText(ContentFile()).find("补充说明"), std::string::npos);
}

// A save the teacher may not write (the course in a read-only place) is told with its reason
// after the plain failure, and the page stays the old one; the typed text stays in the editor.
TEST_F(EditorViewUiTest, ASaveThatCannotWriteThePageSaysWhy)
{
    view->ShowNode(page.get());
    PumpEvents(std::chrono::milliseconds(300));
    const std::string before = Tamrovel::File::ReadWholeFile(ContentFile());
    ASSERT_TRUE(view->GetDesignPane().InsertBrowserText("<p>补充说明</p>"));
    Tamrovel::Testing::CReadOnlyFolder readOnly(folder);
    if (!readOnly.IsReadOnly())
        GTEST_SKIP() << readOnly.Reason();
    {
        CDialogHook hook(wxID_NONE);
        const CMessageBoxClicker ok(wxID_OK, kScreenshots / "EditorSaveReadOnly.png");
        Command(CEditorView::ID_SAVE);
        EXPECT_TRUE(ok.Shot());
        ASSERT_EQ(hook.messages.size(), 1u);
        const std::string head = "保存文件失败！\n无法写入文件 " + ContentFile().string() + " ！";
        EXPECT_EQ(hook.messages[0].text.substr(0, head.size()), head) << hook.messages[0].text;
        EXPECT_GT(hook.messages[0].text.size(), head.size()) << "the system's cause follows";
        EXPECT_EQ(hook.messages[0].caption, "错误");
    }
    EXPECT_EQ(Tamrovel::File::ReadWholeFile(ContentFile()), before);
    EXPECT_NE(Body().find("补充说明"), std::string::npos);
}

// A save whose picture the disk has no room for saves nothing: the teacher is told, the page and
// res stay as they were, and the editor keeps the typed text with the picture's own address, so
// that the same save goes through once there is room.
TEST_F(EditorViewUiTest, ASaveWhosePictureFindsTheDiskFullKeepsTheTextInTheEditor)
{
    view->ShowNode(page.get());
    PumpEvents(std::chrono::milliseconds(300));
    const std::string before = Tamrovel::File::ReadWholeFile(ContentFile());
    const std::set<std::string> resBefore = ResNames(folder / "res");
    const fs::path picture = MakeTempFolder("editor-full") / "图一.png";
    WriteFile(picture, PngBytes(200, 120, 40));
    ASSERT_TRUE(view->GetDesignPane().InsertBrowserText("<p>新的段落</p>" + PictureSnippet(picture.string())));
    {
        CDialogHook hook(wxID_OK);
        // The save's journal entry goes through (its write and its rename); the picture's copy
        // finds the disk full.
        Tamrovel::Fault::Arm(3, Tamrovel::Fault::Action::NoSpace);
        Command(CEditorView::ID_SAVE);
        Tamrovel::Fault::Disarm();
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, CNoSpaceException(folder / "res").Message());
        EXPECT_EQ(hook.messages[0].caption, "错误");
    }
    EXPECT_EQ(Tamrovel::File::ReadWholeFile(ContentFile()), before);
    EXPECT_EQ(ResNames(folder / "res"), resBefore);
    EXPECT_NE(Body().find("新的段落"), std::string::npos);
    EXPECT_NE(Body().find(picture.parent_path().filename().string() + "/图一.png"), std::string::npos);
    EXPECT_TRUE(SaveWindowScreenshot(view, kScreenshots / "EditorDiskFullKeepsText.png"));
    {
        CDialogHook hook(wxID_OK);
        Command(CEditorView::ID_SAVE);
        EXPECT_TRUE(hook.messages.empty());
    }
    const std::string saved = ReadPageText(ContentFile());
    EXPECT_NE(saved.find("新的段落"), std::string::npos);
    EXPECT_EQ(saved.find(picture.string()), std::string::npos);
    EXPECT_EQ(ResNames(folder / "res").size(), resBefore.size() + 1);
}

// Where the first table of the design pane stands and how its first cell is drawn, beside how the
// body's text is drawn: "parent|colour weight size of the cell|... of the body".
std::string TableLook(CEditorView& view)
{
    CScriptValue value;
    if (!view.GetDesignPane().CallScript(
            "const t = document.querySelector('table'); if (!t) return 'no table';"
            "const look = el => { const s = getComputedStyle(el); return s.color + ' ' + s.fontWeight + ' ' +"
            "  s.fontSize; };"
            "return t.parentElement.tagName + '|' + look(t.querySelector('td')) + '|' + look(document.body);",
            {}, &value))
        return "";
    return value.text;
}

// How many elements of the tag are open at the position of the saved page's text.
int OpenAt(const std::string& html, size_t position, const std::string& tag)
{
    int open = 0;
    for (size_t at = html.find('<'); at != std::string::npos && at < position; at = html.find('<', at + 1)) {
        const bool closing = html.compare(at + 1, 1, "/") == 0;
        const size_t name = at + (closing ? 2 : 1);
        const size_t end = html.find_first_of(" >", name);
        if (end != std::string::npos && Tamrovel::ToLowerAscii(html.substr(name, end - name)) == tag)
            open += closing ? -1 : 1;
    }
    return open;
}

// The teacher types a line, selects it with Shift+Home and presses 超级链接: the link wraps exactly
// the selection. With nothing selected the address goes in as the link's text.
TEST_F(EditorViewUiTest, AWebLinkWrapsTheSelectedText)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnANewLineBelow("<p>第一节 课程介绍</p>"));
    ASSERT_TRUE(TypeInDesignPane(view->GetDesignPane(), "去课程简介")) << Body();
    ASSERT_TRUE(PressKeys("shift+Home"));
    std::string selected;
    ASSERT_TRUE(view->GetDesignPane().GetSelectedText(&selected));
    ASSERT_EQ(selected, "去课程简介");

    const ShownDialog dialog = LinkSelectionToWebAddress(*view, "http://example.org/ds",
                                                         kScreenshots / "EditorWebLinkDialog.png");
    EXPECT_TRUE(dialog.shown);
    EXPECT_TRUE(dialog.shot);
    EXPECT_EQ(dialog.labels, std::vector<std::string>{"URL(U):"});
    EXPECT_TRUE(dialog.ampersands.empty()) << dialog.ampersands.front();
    EXPECT_NE(Body().find("<a href=\"http://example.org/ds\">去课程简介</a>"), std::string::npos) << Body();
    EXPECT_TRUE(SaveWindowScreenshot(view, kScreenshots / "EditorLinkedSelection.png"));

    ASSERT_TRUE(PressKeys("End"));
    ASSERT_TRUE(PressKeys("Return"));
    EXPECT_TRUE(LinkSelectionToWebAddress(*view, "http://example.org/kb").shown);
    {
        CDialogHook hook(wxID_OK);
        ASSERT_TRUE(ClickEditorTool(*view, CEditorView::ID_SAVE));
        EXPECT_TRUE(hook.messages.empty());
    }
    const std::string saved = ReadPageText(ContentFile());
    EXPECT_NE(saved.find("<a href=\"http://example.org/ds\">去课程简介</a>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("http://example.org/ds</a>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<a href=\"http://example.org/kb\">http://example.org/kb</a>"), std::string::npos) << saved;
}

// A table inserted on a new line below a red, bold 二号 line goes in between the paragraphs, drawn
// as plainly as the page's text, and the saved page reads back the same after reopening.
TEST_F(EditorViewUiTest, ATableBelowAFormattedLineGoesBetweenParagraphsAndReadsBackTheSame)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnANewLineBelow("<p><b><font color=\"#ff0000\" size=\"6\">红色标题</font></b></p>"));
    const ShownDialog dialog = InsertTableFromDialog(*view, "", "", kScreenshots / "EditorInsertTableDialog.png");
    ASSERT_TRUE(dialog.shown);
    EXPECT_TRUE(dialog.ampersands.empty()) << dialog.ampersands.front();
    const std::string look = TableLook(*view);
    ASSERT_EQ(look.substr(0, 5), "BODY|") << look << "\n" << Body();
    EXPECT_EQ(look.substr(look.find('|') + 1, look.rfind('|') - look.find('|') - 1), look.substr(look.rfind('|') + 1))
        << look;
    EXPECT_TRUE(SaveWindowScreenshot(view, kScreenshots / "EditorTableBelowFormattedLine.png"));

    {
        CDialogHook hook(wxID_OK);
        ASSERT_TRUE(ClickEditorTool(*view, CEditorView::ID_SAVE));
        EXPECT_TRUE(hook.messages.empty());
    }
    const std::string saved = ReadPageText(ContentFile());
    const size_t table = saved.find("<table");
    ASSERT_NE(table, std::string::npos) << saved;
    for (const char* tag : {"p", "b", "font"})
        EXPECT_EQ(OpenAt(saved, table, tag), 0) << tag << " around the table: " << saved;
    EXPECT_NE(saved.find("红色标题"), std::string::npos);

    // Reopened, the page is the one the editor held, drawn the same.
    const std::string edited = Body();
    {
        CDialogHook hook(wxID_CANCEL);
        ASSERT_TRUE(view->CanLeave(true));
        EXPECT_TRUE(hook.messages.empty());
    }
    view->ShowNode(page.get());
    PumpEvents(std::chrono::milliseconds(300));
    EXPECT_EQ(Body(), edited);
    EXPECT_EQ(TableLook(*view), look);
}

}  // namespace
