// ctest-labels: office asf browser courseserver
// A teacher's first afternoon, walked through CourseStudio's windows on a copy of the sample course
// with the loopback course server: PackLoader brings in a WebCT export whose manifest escapes its
// addresses; the new-section wizard makes sections of every kind (a UTF-8 text file and a Word
// document among them); a new page takes plain text pasted from a clipboard that offers only text,
// and a picture, and is saved; another takes a real UTF-8 web page pasted into its source, and
// keeps every character; a section export is imported into the first page, the question answered
// 否 and then 是; a lecture is recorded with slides and previewed; both composes run; and the HTML
// site, served on loopback, is opened in headless Chromium. Each step is a test of its own, run in
// order on the one course. The programs besides CourseStudio (PackLoader, the recorder and
// SiteComposer) are driven by keys by AfternoonPrograms.sh.
#include "support/EditorPage.h"
#include "support/StudioSteps.h"
#include "support/StudioUiKit.h"
#include "support/WalkTest.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseSession.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/VideoNode.h"
#include "coursestudio/EditorSave.h"
#include "coursestudio/MediaEngine.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/CreateNodeFileWizard.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/InsiteLinkDlg.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/NodeTitleDlg.h"
#include "coursestudio/windows/SelectCreateTypePropertyPage.h"
#include "coursestudio/windows/ShowContentView.h"
#include "coursestudio/windows/ToolBtnView.h"
#include "coursestudio/windows/VideoView.h"
#include "desktop/ChildProcess.h"
#include "desktop/OfficeRun.h"
#include "foundation/AtomicFile.h"
#include "foundation/TextFile.h"
#include "promptkit/QueryYesNoAllDlg.h"
#include "promptkit/ThreadStatusDlg.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using StudioSteps::ChooseFolder;
using StudioSteps::Texts;
using StudioSteps::Unexpected;
using Tamrovel::Dialog::MFC::ID_WIZFINISH;
using Tamrovel::Dialog::MFC::ID_WIZNEXT;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PumpEvents;
using Tamrovel::Test::PumpUntil;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";
const fs::path kSource = SUITE_SOURCE_DIR;
const fs::path kFixtures = kSource / "coursestudio" / "tests" / "fixtures" / "afternoon";

// What the teacher pastes, by keys and by the tool bar, and what the import asks.
const std::string kPastedByKeys = "课堂笔记：栈是后进先出（LIFO）的线性表。";
const std::string kPastedByToolBar = "Queue 队列：先进先出。";
const std::string kImportQuestion = "该栏目已有内容，导入后其内容将被替换。是否继续？";
// The notice a pane shows for an address it cannot load.
const std::string kCannotShow = "无法显示网页";

// Every section the afternoon makes below the teacher's, in the order 添加子栏目 takes them.
const std::vector<std::string> kNewSections = {"资料说明",     "实验报告要求", "课堂笔记", "排序演示",   "课程服务器",
                                               "栈与队列课件", "参考资料",     "练习入口", "第一讲录像", "网页资料"};

// A real UTF-8 web page of another program (Debian's FAQ, DocBook), which the teacher pastes into
// a page, and a text of it.
const fs::path kWebPage = kSource / "coursestudio" / "tests" / "fixtures" / "webpage" / "redistributing.zh-cn.html";
const std::string kWebPageText = "在商业产品中重新分发";
const std::string kWebPageBody = "打包工具是自由软件";

// The files below a folder by their relative names, with their bytes.
using Files = std::map<std::string, std::string>;

Files FilesBelow(const fs::path& folder)
{
    Files files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = Tamrovel::File::ReadWholeFile(it->path());
    return files;
}

// How the files differ from those wanted: the names missing, changed and not wanted; "" when
// they are the same.
std::string Differences(const Files& wanted, const Files& files)
{
    std::string missing, changed, extra;
    for (const auto& [name, bytes] : wanted) {
        const auto found = files.find(name);
        if (found == files.end())
            missing += " " + name;
        else if (found->second != bytes)
            changed += " " + name;
    }
    for (const auto& [name, bytes] : files)
        if (!wanted.count(name))
            extra += " " + name;
    std::string text;
    for (const auto& [what, names] : {std::pair{"missing:", missing}, {"changed:", changed}, {"not wanted:", extra}})
        if (!names.empty())
            text += (text.empty() ? "" : "; ") + std::string(what) + names;
    return text;
}

// The clipboard owned by xclip offering the text only as UTF8_STRING, as a terminal or a plain
// text program offers it, while this lives.
class CTextClipboard {
public:
    CTextClipboard(const fs::path& folder, const std::string& text)
    {
        const fs::path file = folder / "clipboard.txt";
        Tamrovel::File::WriteWholeFile(file, text);
        if (!m_owner.Start({"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", file.string()}))
            return;
        // Owned once another program reads the text back.
        const fs::path out = folder / "clipboard.out";
        for (int tries = 0; tries < 50 && !m_bReady; ++tries) {
            PumpEvents(100ms);
            Tamrovel::RunProgram({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"}, 5s, nullptr, out);
            m_bReady = Tamrovel::File::ReadWholeFile(out) == text;
        }
    }
    bool Ready() const { return m_bReady; }

private:
    Tamrovel::CChildProcess m_owner;
    bool m_bReady = false;
};

// The course of the afternoon: the kit with the programs CourseStudio starts in its program folder,
// the fixtures copied into a work folder, and the documents the teacher brings (a Word document, a
// slide show, a clip standing in for the camera) made at the start.
class CAfternoon {
public:
    CAfternoon()
    {
        kit.AddBuildPrograms({"SiteComposer", "LectureCapture", "PackLoader"});
        fs::copy(kFixtures, work, fs::copy_options::recursive);
        kit.Server().WriteWwwFile("notice.htm", "<html><head><meta charset=\"utf-8\"></head>"
                                                "<body><p>课程服务器通知：本周五交作业</p></body></html>");
        // LibreOffice makes the Word document and the slide show side by side.
        m_document.Start({work / "实验报告要求.html", "docx:MS Word 2007 XML", work / "document-office"});
        m_slides.Start({work / "讲义.fodp", "ppt", work / "slides-office"});
    }

    // The Word document and the slide show (at a path of plain letters, which the recorder's
    // dialog takes typed); empty when LibreOffice failed.
    const fs::path& Document()
    {
        Await(m_document, m_documentPath, work / "实验报告要求.docx");
        return m_documentPath;
    }
    const fs::path& Slides()
    {
        Await(m_slides, m_slidesPath, work / "lecture.ppt");
        return m_slidesPath;
    }
    // Ten seconds of test pictures and sound, for the recorder's video and sound.
    fs::path Clip() const { return StudioSteps::MakeCameraClip(work); }

    // CourseStudio started on the course once; its frame.
    CMainFrame* Studio()
    {
        if (!m_bStarted) {
            m_bStarted = true;
            CDialogHook none(wxID_OK, Unexpected);
            if (!kit.App().InitInstance({"-nologo", kit.Project().string()}) || !kit.App().IsCourseOpen())
                return nullptr;
            // The pictures the teacher brings, drawn once the program has its picture formats.
            Tamrovel::Test::WriteFile(work / "排序演示" / "images" / "bubble.png",
                                      Tamrovel::Test::PngBytes(240, 160, 40));
            Tamrovel::Test::WriteFile(work / "板书.png", Tamrovel::Test::PngBytes(40, 120, 200));
        }
        return kit.App().GetMainFrame();
    }
    CBookDatabase& Database() { return kit.App().GetCourse()->GetDatabase(); }
    int IdOf(const std::string& title) { return Database().GetNodeByTitle(title).Id; }
    int TypeOf(const std::string& title) { return Database().GetNode(IdOf(title)).Type; }
    fs::path FolderOf(const std::string& title)
    {
        return kit.App().GetCourse()->GetNodeResourceFolder() / ("N" + std::to_string(IdOf(title)));
    }

    // Runs AfternoonPrograms.sh with the arguments while action runs (the action starting the
    // program the script drives, or nothing); true when the script ended with 0.
    bool RunBeside(const std::vector<std::string>& arguments, const std::function<void()>& action)
    {
        return StudioSteps::RunProgramsBeside(arguments, work, action);
    }

    // The section selected in the tree as the teacher clicks it; false when it is not there.
    bool Select(int id)
    {
        CBookTreeView& tree = *Studio()->GetBookTreeView();
        const int item = id == CBookDatabase::TeacherRowId ? tree.GetLogic().GetRootItem()
                                                           : tree.GetLogic().RevealItemById(id);
        if (item == CBookTreeLogic::NoItem)
            return false;
        tree.SelectItem(tree.GetTreeItem(item));
        return PumpUntil([&] { return tree.GetSelectedNode() && tree.GetSelectedNode()->GetId() == id; }, 5s);
    }

    // 创建栏目文件 on the section: the wizard's first page takes the kind, its second is filled by
    // fill; other dialogs go to others (none expected without). The message boxes shown.
    std::vector<std::string> MakeContent(const std::string& title, int createType,
                                         const std::function<void(CCreateNodeFileWizard&)>& fill,
                                         const std::function<int(wxDialog*)>& others = Unexpected)
    {
        if (!Select(IdOf(title))) {
            ADD_FAILURE() << "no section " << title;
            return {};
        }
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            auto* wizard = dynamic_cast<CCreateNodeFileWizard*>(dialog);
            if (!wizard)
                return others(dialog);
            wizard->CallAfter([wizard, createType, &fill] {
                wizard->TypePage().CheckType(createType);
                Click(wizard, ID_WIZNEXT);
                if (fill)
                    fill(*wizard);
                Click(wizard, ID_WIZFINISH);
                // A check that refused the parameters keeps the wizard: the step failed.
                if (wizard->IsShown()) {
                    ADD_FAILURE() << "the wizard did not finish";
                    wizard->EndModal(wxID_CANCEL);
                }
            });
            return int(wxID_NONE);
        });
        Studio()->RunCommand(CBookTreeView::ID_CREATE_NODE_FILE);
        PumpEvents(100ms);
        return Texts(hook);
    }

    // The text the content view shows for the section once it holds the text wanted (or after ten
    // seconds).
    std::string ShownContent(const std::string& title, const std::string& wanted)
    {
        if (!Select(IdOf(title)))
            return "(no section " + title + ")";
        auto* view = dynamic_cast<CHostedView<CShowContentView>*>(Studio()->GetCurrentView());
        if (!view)
            return "(not the content view)";
        std::string text;
        PumpUntil(
            [&] {
                text.clear();
                view->Inner().GetBrowser().GetBrowserBodyInnerText(text);
                return text.find(wanted) != std::string::npos;
            },
            10s);
        return text;
    }

    // The import command on the section (导入(I), the export folder chosen); the message boxes
    // shown, the import question answered as answer says, and photographed when shot is given.
    std::vector<std::string> Import(const std::string& title, const fs::path& folder, int answer,
                                    const fs::path& shot = {})
    {
        std::vector<std::string> texts;
        if (!Select(IdOf(title))) {
            ADD_FAILURE() << "no section " << title;
            return texts;
        }
        std::unique_ptr<Tamrovel::Test::CMessageBoxClicker> shown;
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) { return ChooseFolder(dialog, folder); });
        hook.onMessage = [&] {
            if (hook.messages.back().text != kImportQuestion) {
                hook.messageAnswer = wxID_OK;
                return;
            }
            // The question shows as the teacher sees it when photographed.
            hook.messageAnswer = shot.empty() ? answer : int(wxID_NONE);
            if (!shot.empty())
                shown = std::make_unique<Tamrovel::Test::CMessageBoxClicker>(answer, shot);
        };
        wxCommandEvent command(wxEVT_MENU, CBookTreeView::ID_MENU_IMPORT);
        Studio()->GetBookTreeView()->GetEventHandler()->ProcessEvent(command);
        PumpEvents(200ms);
        if (shown) {
            EXPECT_TRUE(shown->Answered());
            EXPECT_TRUE(shown->Shot());
        }
        return Texts(hook);
    }

    // 导出(E) of the section into the folder (not there yet); the message boxes shown.
    std::vector<std::string> Export(const std::string& title, const fs::path& folder)
    {
        if (!Select(IdOf(title)))
            return {"(no section " + title + ")"};
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) { return ChooseFolder(dialog, folder); });
        wxCommandEvent command(wxEVT_MENU, CBookTreeView::ID_MENU_EXPORT);
        Studio()->GetBookTreeView()->GetEventHandler()->ProcessEvent(command);
        PumpEvents(200ms);
        return Texts(hook);
    }

    // The project file names the compose target, as the target page of the composer then offers.
    void OfferComposeTarget(const fs::path& target) { StudioSteps::OfferComposeTarget(kit.Project(), target); }

    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    const fs::path work = kit.ProgramFolder().parent_path() / "afternoon";

private:
    void Await(Tamrovel::COfficeRun& run, fs::path& made, const fs::path& copy)
    {
        if (!made.empty() || m_awaited.count(&run))
            return;
        m_awaited.insert(&run);
        const Tamrovel::OfficeConvertResult result = run.Wait(std::chrono::minutes(4), [] { PumpEvents(1ms); });
        std::error_code ec;
        if (result.Succeeded() && fs::copy_file(result.Output, copy, ec))
            made = copy;
        else
            ADD_FAILURE() << "LibreOffice made no " << copy.filename() << ": " << result.Reason;
    }

    Tamrovel::COfficeRun m_document;
    Tamrovel::COfficeRun m_slides;
    fs::path m_documentPath;
    fs::path m_slidesPath;
    std::set<Tamrovel::COfficeRun*> m_awaited;
    bool m_bStarted = false;
};

class AfternoonUiTest : public CWalkTest<CAfternoon> {
protected:
    static CAfternoon& Day() { return Walked(); }
};

// PackLoader, run by the teacher on the course before CourseStudio opens it, brings in the
// export's two pages as sections: one named in the manifest with percent escapes ("a%20b.html"),
// one a UTF-8 page that declares no charset.
TEST_F(AfternoonUiTest, PackLoaderImportsAWebCtExport)
{
    CAfternoon& day = Day();
    ASSERT_TRUE(day.RunBeside(
        {"packloader", day.kit.ProgramFolder().string(), (day.work / "webct").string(), day.kit.Project().string()},
        nullptr));
}

// 添加子栏目 makes the afternoon's sections at once; the wizard fills them with content of every
// kind but the page and the video, which later steps make.
TEST_F(AfternoonUiTest, TheWizardMakesSectionsOfEveryKind)
{
    CAfternoon& day = Day();
    CMainFrame* frame = day.Studio();
    ASSERT_NE(frame, nullptr);
    for (const char* title : {"第一章 课程概述", "附录 实验环境"})
        EXPECT_EQ(day.TypeOf(title), NodeContentFile) << title << " was not brought in by PackLoader";

    ASSERT_TRUE(day.Select(CBookDatabase::TeacherRowId));
    {
        CDialogHook hook(wxID_OK, [](wxDialog* dialog) {
            if (!dynamic_cast<CNodeTitleDlg*>(dialog))
                return Unexpected(dialog);
            dialog->CallAfter([dialog] {
                std::string titles;
                for (const std::string& title : kNewSections)
                    titles += (titles.empty() ? "" : "，") + title;
                static_cast<wxTextCtrl*>(dialog->FindWindow(CNodeTitleDlg::IDC_TITLE))->SetValue(wxString::FromUTF8(titles));
                Click(dialog, wxID_OK);
            });
            return int(wxID_NONE);
        });
        frame->RunCommand(CBookTreeView::ID_ADD_CHILD_NODES);
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }
    for (const std::string& title : kNewSections)
        ASSERT_GT(day.IdOf(title), CBookDatabase::TeacherRowId) << title;

    const auto text = [](CCreateNodeFileWizard& wizard, int id, const fs::path& value) {
        auto* edit = dynamic_cast<wxTextCtrl*>(wizard.FindWindow(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->SetValue(wxString::FromUTF8(value.string()));
    };
    using Logic = CCreateNodeFileWizardLogic;
    const fs::path document = day.Document();
    ASSERT_FALSE(document.empty());
    struct Kind {
        const char* title;
        int createType;
        std::function<void(CCreateNodeFileWizard&)> fill;
        int contentType;
    };
    const Kind kinds[] = {
        {"资料说明", CreateOutsideFile, [&](auto& w) { text(w, Logic::IDC_FILE_EDIT, day.work / "资料说明.txt"); },
         NodeContentFile},
        {"实验报告要求", CreateOutsideFile, [&](auto& w) { text(w, Logic::IDC_FILE_EDIT, document); }, NodeContentFile},
        {"排序演示", CreateSite,
         [&](auto& w) {
             text(w, Logic::IDC_SITE_FOLDER, day.work / "排序演示");
             text(w, Logic::IDC_HOME_PAGE, day.work / "排序演示" / "index.htm");
         },
         NodeContentSite},
        {"课程服务器", CreateOutsideLink,
         [&](auto& w) { text(w, Logic::IDC_LINK_EDIT, day.kit.Server().Url("notice.htm")); }, NodeContentLink},
        {"栈与队列课件", CreateCourseware, [&](auto& w) { text(w, Logic::IDC_COURSEWARE_FOLDER, day.work / "课件"); },
         NodeContentCourseware},
        {"参考资料", CreateFromFolderTree, [&](auto& w) { text(w, Logic::IDC_IMPORT_FOLDER, day.work / "参考资料"); },
         NodeContentNone},
        // The link is chosen in the in-site link dialog: 课后练习, a page of the sample course.
        {"练习入口", CreateInSiteLink, [&](auto& w) { Click(&w, Logic::IDC_IN_SITE_BROWSE); }, NodeContentInSiteLink},
    };
    const int exercises = day.IdOf("课后练习");
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.title);
        bool converted = false;
        const std::vector<std::string> messages = day.MakeContent(
            kind.title, kind.createType, kind.fill, [&](wxDialog* dialog) {
                // The Word document is turned into a web page (是).
                if (dynamic_cast<Tamrovel::Dialog::MFC::CQueryYesNoAllDlg*>(dialog)) {
                    converted = true;
                    dialog->CallAfter([dialog] { Click(dialog, wxID_OK); });
                    return int(wxID_NONE);
                }
                if (auto* links = dynamic_cast<CSetSiteLinkDlg*>(dialog)) {
                    links->CallAfter([links, exercises] {
                        links->GetTree()->SelectItem(links->FindItem(exercises));
                        PumpUntil(
                            [links] {
                                return !static_cast<wxTextCtrl*>(links->FindWindow(CSetSiteLinkDlg::IDC_LINK))
                                            ->GetValue()
                                            .empty();
                            },
                            10s);
                        Click(links, wxID_OK);
                    });
                    return int(wxID_NONE);
                }
                return Unexpected(dialog);
            });
        EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        EXPECT_EQ(day.TypeOf(kind.title), kind.contentType);
        EXPECT_EQ(converted, std::string(kind.title) == "实验报告要求");
    }
    // The folder's files became sections below it.
    std::vector<BookNodeInfo> children;
    ASSERT_TRUE(day.Database().GetChildren(day.IdOf("参考资料"), children));
    EXPECT_EQ(children.size(), 2u);
}

// The section made from a UTF-8 text file, and PackLoader's UTF-8 page without a charset, read in
// CourseStudio's view as they were written.
TEST_F(AfternoonUiTest, Utf8TextReadsRightInTheSectionView)
{
    CAfternoon& day = Day();
    ASSERT_NE(day.Studio(), nullptr);
    const std::pair<const char*, const char*> sections[] = {
        {"第一章 课程概述", "数据结构研究数据的逻辑结构"},
        {"资料说明", "课程资料说明"},
    };
    for (const auto& [title, wanted] : sections) {
        const std::string shown = day.ShownContent(title, wanted);
        EXPECT_NE(shown.find(wanted), std::string::npos) << title << " shows: " << shown;
    }
    PumpEvents(300ms);
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(day.Studio(), kShots / "afternoon-utf8-section.png"));
}

// The section PackLoader made from the manifest's escaped address shows its page.
TEST_F(AfternoonUiTest, APackLoaderSectionWithAnEscapedAddressOpens)
{
    CAfternoon& day = Day();
    ASSERT_NE(day.Studio(), nullptr);
    const std::string shown = day.ShownContent("附录 实验环境", "附录：实验环境的安装步骤");
    EXPECT_NE(shown.find("附录：实验环境的安装步骤"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(kCannotShow), std::string::npos) << shown;
}

// A new page in the editor takes plain text pasted with Ctrl+V and with the tool bar's 粘贴 from a
// clipboard that offers only text, then a picture through 插入图片, and is saved.
TEST_F(AfternoonUiTest, PlainTextPastesIntoTheEditorAndThePageIsSaved)
{
    CAfternoon& day = Day();
    CMainFrame* frame = day.Studio();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(day.MakeContent("课堂笔记", CreateBlankPage, nullptr).empty());
    ASSERT_EQ(day.TypeOf("课堂笔记"), NodeContentPage);
    auto* hosted = dynamic_cast<CHostedView<CEditorView>*>(frame->GetCurrentView());
    ASSERT_NE(hosted, nullptr) << "the new page is not in the editor";
    CEditorView& editor = hosted->Inner();
    const auto body = [&] {
        std::string html;
        editor.GetEditorContent(html);
        return html;
    };
    ASSERT_TRUE(PumpUntil([&] { return !body().empty(); }, 10s));
    const auto command = [&](int id) {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(&editor);
        editor.GetEventHandler()->ProcessEvent(event);
        PumpEvents(100ms);
    };

    // Ctrl+V in the page, the caret put at its end by a click below the text.
    {
        CTextClipboard clipboard(day.work, kPastedByKeys);
        ASSERT_TRUE(clipboard.Ready());
        frame->Raise();
        PumpEvents(300ms);
        const wxRect pane = editor.GetDesignPane().GetWebView()->GetScreenRect();
        wxUIActionSimulator user;
        user.MouseMove(pane.x + pane.width / 2, pane.y + pane.height - 30);
        user.MouseClick();
        PumpEvents(500ms);
        user.Char('v', wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil([&] { return body().find(kPastedByKeys) != std::string::npos; }, 5s))
            << "Ctrl+V pasted nothing: " << body();
    }
    // The tool bar's 粘贴.
    {
        CTextClipboard clipboard(day.work, kPastedByToolBar);
        ASSERT_TRUE(clipboard.Ready());
        command(CEditorView::ID_PASTE);
        EXPECT_TRUE(PumpUntil([&] { return body().find(kPastedByToolBar) != std::string::npos; }, 5s))
            << "粘贴 pasted nothing: " << body();
    }
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "afternoon-pasted-text.png"));

    // 插入图片: the picture chosen in the file dialog.
    {
        const fs::path picture = day.work / "板书.png";
        bool chosen = false;
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
            if (!chooser)
                return Unexpected(dialog);
            // GTK's file dialog passes the hook twice (its own ShowModal and wxDialog's).
            if (chosen)
                return int(wxID_NONE);
            chosen = true;
            chooser->CallAfter([chooser, picture] {
                EXPECT_TRUE(Tamrovel::Test::ChooseInFileDialog(chooser, picture)) << "the picture was not chosen";
            });
            return int(wxID_NONE);
        });
        command(CEditorView::ID_INSERT_PICTURE);
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }
    ASSERT_NE(body().find("板书.png"), std::string::npos) << body();

    // 保存: the page holds the pasted texts and the picture, copied into its res folder.
    {
        CDialogHook hook(wxID_OK, Unexpected);
        command(CEditorView::ID_SAVE);
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }
    const fs::path folder = day.FolderOf("课堂笔记");
    const std::string saved = ReadPageText(folder / "Content.htm");
    EXPECT_NE(saved.find(kPastedByKeys), std::string::npos) << saved;
    EXPECT_NE(saved.find(kPastedByToolBar), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=\"res/"), std::string::npos) << saved;
    EXPECT_EQ(FilesBelow(folder / "res").size(), 1u);
    EXPECT_TRUE(editor.CanLeave(true));
}

// A real UTF-8 web page pasted whole into 源文件 of a new page is saved in its own encoding, and
// opens again with every character in the editor and in the content view; one word typed and saved
// again keeps them all (the composed site shows it too, below).
TEST_F(AfternoonUiTest, AUtf8WebPagePastedIntoTheSourceKeepsEveryCharacter)
{
    CAfternoon& day = Day();
    CMainFrame* frame = day.Studio();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(day.MakeContent("网页资料", CreateBlankPage, nullptr).empty());
    auto* hosted = dynamic_cast<CHostedView<CEditorView>*>(frame->GetCurrentView());
    ASSERT_NE(hosted, nullptr) << "the new page is not in the editor";
    CEditorView& editor = hosted->Inner();
    const std::string page = Tamrovel::File::ReadWholeFile(kWebPage);
    ASSERT_NE(page.find(kWebPageText), std::string::npos);
    // 保存 from the tool bar, which says nothing.
    const auto save = [](CEditorView& view) {
        CDialogHook hook(wxID_OK, Unexpected);
        wxCommandEvent event(wxEVT_TOOL, CEditorView::ID_SAVE);
        event.SetEventObject(&view);
        view.GetEventHandler()->ProcessEvent(event);
        PumpEvents(100ms);
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    };
    editor.SelectPane(1);
    editor.GetSourcePane()->SetValue(wxString::FromUTF8(page));
    save(editor);

    const fs::path file = day.FolderOf("网页资料") / "Content.htm";
    const std::string bytes = Tamrovel::File::ReadWholeFile(file);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << "not UTF-8 as the page declares";
    std::string saved = ReadPageText(file);
    for (const std::string& text : {kWebPageText, kWebPageBody})
        EXPECT_NE(saved.find(text), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\xEF\xBF\xBD"), std::string::npos) << saved;

    // Shown in the content view, then 编辑内容 again, a word typed, 保存.
    EXPECT_TRUE(editor.CanLeave(true));
    ASSERT_TRUE(day.Select(day.IdOf("课堂笔记")));
    const std::string shown = day.ShownContent("网页资料", kWebPageBody);
    EXPECT_NE(shown.find(kWebPageBody), std::string::npos) << shown;
    CEditorView* again = EditSelectedPage(*frame);
    ASSERT_NE(again, nullptr);
    std::string body;
    EXPECT_TRUE(PumpUntil([&] { return again->GetEditorContent(body) && body.find(kWebPageText) != std::string::npos; }, 10s))
        << body;
    EXPECT_TRUE(again->InsertSnippet("<b>补充</b>"));
    save(*again);
    saved = ReadPageText(file);
    EXPECT_NE(saved.find("<b>补充</b>"), std::string::npos) << saved;
    EXPECT_NE(saved.find(kWebPageText), std::string::npos) << saved;
    EXPECT_EQ(saved.find("&#65533;"), std::string::npos) << saved;
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "afternoon-utf8-web-page.png"));
    EXPECT_TRUE(again->CanLeave(true));
}

// A section exported (1.1 数据与算法, a page with its picture) is imported into the page with the
// picture: the import asks first; 否 leaves the page and its picture as they were; 是 copies the
// export's files over the section's folder and keeps the files the export does not have.
TEST_F(AfternoonUiTest, ImportIntoAPageAsksFirstAndKeepsItsOtherFiles)
{
    CAfternoon& day = Day();
    ASSERT_NE(day.Studio(), nullptr);
    const fs::path exported = day.work / "导出的栏目";
    const std::vector<std::string> exportMessages = day.Export("1.1 数据与算法", exported);
    ASSERT_EQ(exportMessages.size(), 1u);
    EXPECT_NE(exportMessages[0].find("已成功导出至"), std::string::npos) << exportMessages[0];
    // The export keeps the section's files in a folder of its own beside its list (NodeInfo.tni).
    Files exportedSection;
    for (const auto& [name, bytes] : FilesBelow(exported)) {
        const fs::path relative(name);
        if (std::distance(relative.begin(), relative.end()) > 1)
            exportedSection[fs::relative(relative, *relative.begin()).string()] = bytes;
    }
    ASSERT_TRUE(exportedSection.count("Content.htm") && exportedSection.count("res/structures.png"))
        << "the export holds no page and picture";

    const fs::path folder = day.FolderOf("课堂笔记");
    const Files before = FilesBelow(folder);
    ASSERT_EQ(before.count("Content.htm"), 1u);
    ASSERT_EQ(before.size(), 2u) << "the page has no picture of its own";

    // 否: nothing changes.
    const std::vector<std::string> refused = day.Import("课堂笔记", exported, wxID_NO,
                                                        kShots / "afternoon-import-question.png");
    EXPECT_EQ(refused, std::vector<std::string>{kImportQuestion}) << "the import into a page did not ask first";
    EXPECT_EQ(Differences(before, FilesBelow(folder)), "") << "the import changed the page answered 否";
    EXPECT_EQ(day.TypeOf("课堂笔记"), NodeContentPage);

    // 是: the export's page and picture come in; the section's own picture stays.
    const std::vector<std::string> accepted = day.Import("课堂笔记", exported, wxID_YES);
    EXPECT_EQ(accepted, std::vector<std::string>{kImportQuestion});
    Files wanted = before;
    for (const auto& [name, bytes] : exportedSection)
        wanted[name] = bytes;
    EXPECT_EQ(Differences(wanted, FilesBelow(folder)), "")
        << "the section's folder is not the export's files copied over its own";
    EXPECT_EQ(day.TypeOf("课堂笔记"), NodeContentPage);
}

// A short lecture recorded for a new video section (the recorder takes the slides and a clip as
// its camera and microphone), then 预览: the slide pane shows the recorded slide and the outline
// follows the slide change recorded five seconds in.
TEST_F(AfternoonUiTest, ALectureIsRecordedWithSlidesAndPreviewedWithThem)
{
    CAfternoon& day = Day();
    CMainFrame* frame = day.Studio();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetViewIndex(ViewVideoPreview), frame->GetViewIndex(ViewNothing))
        << "the player's GStreamer elements are missing";
    const fs::path slides = day.Slides();
    const fs::path clip = day.Clip();
    ASSERT_FALSE(slides.empty());
    ASSERT_FALSE(clip.empty());

    std::vector<std::string> messages;
    const bool recorded = day.RunBeside({"record", slides.string(), clip.string()},
                                        [&] { messages = day.MakeContent("第一讲录像", CreateVideo, nullptr); });
    EXPECT_TRUE(recorded);
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    ASSERT_EQ(day.TypeOf("第一讲录像"), NodeContentVideo);

    auto* buttons = dynamic_cast<CHostedView<CToolBtnView>*>(frame->GetCurrentView());
    ASSERT_NE(buttons, nullptr) << "the video section shows no buttons";
    CDialogHook hook(wxID_OK, Unexpected);
    Click(&buttons->Inner(), CToolBtnView::IDC_VIEW);
    auto* preview = dynamic_cast<CHostedView<CVideoView>*>(frame->GetCurrentView());
    ASSERT_NE(preview, nullptr) << "预览 shows no preview";
    CVideoView& view = preview->Inner();

    // Watched while the recording plays: a slide shows (a picture of it loaded in the slide pane or
    // one of its frames), and the outline, which lists both slides, comes to the second once the
    // play passes the slide change.
    const char* const slidePicture =
        "(function shown(w) { try { for (const i of w.document.images) if (i.complete && i.naturalWidth > 0)"
        " return true; for (let f = 0; f < w.frames.length; f++) if (shown(w.frames[f])) return true; }"
        " catch (e) {} return false; })(window)";
    ASSERT_EQ(view.GetOutlineList()->GetCount(), 2u);
    EXPECT_NE(view.GetOutlineList()->GetString(1).utf8_string().find("第二讲 线性表"), std::string::npos);
    CMediaPlayer& player = *view.GetPlayer();
    bool slideShown = false, secondEntry = false, played = false, photographed = false;
    std::string paneText;
    for (int tick = 0; tick < 200 && !(slideShown && secondEntry); ++tick) {
        PumpEvents(200ms);
        CScriptValue value;
        if (!slideShown && view.GetSlides().RunPageScript(slidePicture, &value) && value.IsTrue()) {
            slideShown = true;
            PumpEvents(300ms);
            photographed = Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "afternoon-preview-slide.png");
        }
        // What the pane says instead of a slide, kept for the failure's message.
        std::string text;
        if (!slideShown && view.GetSlides().GetBrowserBodyInnerText(text) && !text.empty())
            paneText = text;
        secondEntry = secondEntry || view.GetOutlineList()->GetSelection() == 1;
        played = played || player.Tell() > 1000;
        if (played && player.GetState() == CMediaPlayer::State::stopped)
            break;
    }
    if (!photographed)
        photographed = Tamrovel::Test::SaveWindowScreenshot(frame, kShots / "afternoon-preview-slide.png");
    EXPECT_TRUE(photographed);
    EXPECT_TRUE(played) << "the recording did not play: " << view.GetStatusText();
    EXPECT_TRUE(slideShown) << "the slide pane shows no slide: " << paneText;
    EXPECT_EQ(paneText.find(kCannotShow), std::string::npos) << paneText;
    EXPECT_TRUE(secondEntry) << "the outline stayed on entry " << view.GetOutlineList()->GetSelection()
                             << " while the recording played";
    EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    view.CanLeave(false);
}

// 重录 on the recorded lecture, the recorder closed before recording (its settings cancelled, its
// window closed): a notice says that nothing was recorded, and the section keeps its lecture.
TEST_F(AfternoonUiTest, ARecorderClosedAfterReRecordingKeepsTheLecture)
{
    CAfternoon& day = Day();
    CMainFrame* frame = day.Studio();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(day.TypeOf("第一讲录像"), NodeContentVideo);
    const Files before = FilesBelow(day.FolderOf("第一讲录像"));
    // From another section back to it: its buttons show in place of the preview.
    ASSERT_TRUE(day.Select(day.IdOf("课堂笔记")));
    ASSERT_TRUE(day.Select(day.IdOf("第一讲录像")));
    auto* buttons = dynamic_cast<CHostedView<CToolBtnView>*>(frame->GetCurrentView());
    ASSERT_NE(buttons, nullptr) << "the video section shows no buttons";
    CDialogHook hook(wxID_OK, Unexpected);
    EXPECT_TRUE(day.RunBeside({"close-recorder"}, [&] { Click(&buttons->Inner(), CToolBtnView::IDC_EDIT); }));
    ASSERT_EQ(hook.messages.size(), 1u) << testing::PrintToString(Texts(hook));
    EXPECT_EQ(hook.messages[0].text, CNothingRecordedException().what());
    EXPECT_EQ(hook.messages[0].caption, "提示");
    EXPECT_TRUE(hook.messages[0].style & wxICON_INFORMATION) << hook.messages[0].style;
    EXPECT_EQ(day.TypeOf("第一讲录像"), NodeContentVideo);
    EXPECT_EQ(Differences(before, FilesBelow(day.FolderOf("第一讲录像"))), "");
}

// 合成HTML格式 and 合成翠岭课堂格式 from the File menu, each wizard taken to its end.
TEST_F(AfternoonUiTest, BothComposesMakeTheirSites)
{
    CAfternoon& day = Day();
    CMainFrame* frame = day.Studio();
    ASSERT_NE(frame, nullptr);
    CDialogHook hook(wxID_OK, Unexpected);
    const fs::path site = day.work / "site";
    day.OfferComposeTarget(site);
    EXPECT_TRUE(day.RunBeside({"compose-html", site.string()}, [&] { frame->RunCommand(CMainFrame::ID_COMPOSE_HTML); }));
    EXPECT_TRUE(fs::is_regular_file(site / "Index.htm"));

    const fs::path package = day.work / "package";
    day.OfferComposeTarget(package);
    EXPECT_TRUE(day.RunBeside({"compose-package", package.string()},
                              [&] { frame->RunCommand(CMainFrame::ID_COMPOSE_CLASSROOM); }));
    EXPECT_TRUE(fs::is_regular_file(package / "Data" / "DataBase" / "Book" / "NodeList.xml"));
    EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
}

// The HTML site served on loopback in headless Chromium: every section's page shows its text as
// written (the Chinese texts read, not as mojibake), and every picture and local address resolves
// (but those of the pasted web page, whose own links point at its author's other pages).
TEST_F(AfternoonUiTest, TheComposedSiteShowsEverySectionInABrowser)
{
    CAfternoon& day = Day();
    ASSERT_NE(day.Studio(), nullptr);
    const fs::path site = day.work / "site";
    ASSERT_TRUE(fs::is_regular_file(site / "Index.htm"));
    const std::map<std::string, std::vector<std::string>> texts = {
        {"资料说明", {"课程资料说明"}},
        {"实验报告要求", {"每次实验后一周内提交实验报告"}},
        {"课堂笔记", {"数据是信息的载体"}},
        {"排序演示", {"冒泡排序演示"}},
        {"课程服务器", {}},
        {"栈与队列课件", {"栈与队列课件"}},
        {"习题一", {"习题一：线性表的插入与删除"}},
        {"习题二", {"习题二：栈的应用"}},
        {"练习入口", {"习题与测验"}},
        {"第一讲录像", {"第二讲 线性表"}},
        {"第一章 课程概述", {"数据结构研究数据的逻辑结构"}},
        {"附录 实验环境", {"附录：实验环境的安装步骤"}},
        {"网页资料", {kWebPageText, kWebPageBody, "补充"}},
    };
    // Every section of the course, the sample's too, in tree order: a line each of its Id, title,
    // screenshot (or nothing) and texts, separated by tabs.
    std::string pages;
    std::vector<int> parents = {CBookDatabase::TeacherRowId};
    while (!parents.empty()) {
        const int parent = parents.front();
        parents.erase(parents.begin());
        std::vector<BookNodeInfo> children;
        ASSERT_TRUE(day.Database().GetChildren(parent, children));
        for (const BookNodeInfo& child : children) {
            parents.push_back(child.Id);
            pages += std::to_string(child.Id) + "\t" + child.Title + "\t" +
                     (child.Title == "资料说明"   ? "afternoon-site-utf8.png"
                      : child.Title == "网页资料" ? "afternoon-site-web-page.png"
                                                  : "");
            if (const auto found = texts.find(child.Title); found != texts.end())
                for (const std::string& text : found->second)
                    pages += "\t" + text;
            pages += "\n";
        }
    }
    const fs::path list = day.work / "pages.txt";
    Tamrovel::File::WriteWholeFile(list, pages);
    const fs::path output = day.work / "browser.log";
    const bool passed = Tamrovel::RunProgram(
        {"python3", (kSource / "sitecomposer" / "tests" / "fixtures" / "handsite" / "handsite.py").string(), "check-pages",
         site.string(), list.string(), "--shots", kShots.string(), "--foreign", std::to_string(day.IdOf("网页资料"))},
        std::chrono::minutes(5), nullptr, output);
    EXPECT_TRUE(passed) << Tamrovel::File::ReadWholeFile(output);
}

}  // namespace

int main(int argc, char** argv)
{
    // A runtime folder of the test's own (closed to others, as the desktop makes it): the recorder
    // keeps its one-copy lock there, which a recorder of another test would hold.
    const fs::path runtime = Tamrovel::Testing::MakeTempFolder("run");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return Tamrovel::Test::RunUiTests(argc, argv);
}
