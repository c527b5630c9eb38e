// ctest-labels: courseserver
// Voduzadoroz on a virtual display against tools/courseserver: a new application-website course
// made with the wizard from the shipped template, a custom title given in dialog 368, "合成"
// starting a stand-in SiteComposer with the project path alone, and the Word export a stand-in
// Quillpress; the editor's picture command on selected text; the exit item without a key.

#include "voduzadoroz/VoduzadorozVariant.h"
#include "voduzadoroz/windows/SelfDefineTitleDlg.h"
#include "voduzadoroz/windows/VoduzadorozWindows.h"

#include "desktop/ChildProcess.h"
#include "coursestore/CourseSession.h"
#include "coursestore/SelfDefineTitle.h"
#include "coursestore/tests/support/SessionKit.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/CourseStudioApp.h"
#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/GetCourseInfoPropertyPage.h"
#include "coursestudio/windows/SelectCourseFolderPropertyPage.h"
#include "coursestudio/windows/ShowUserSelectPropertyPage.h"
#include "coursestudio/windows/StudioPictures.h"
#include "coursestore/tests/support/TestCourse.h"
#include "foundation/Text.h"
#include "foundation/IniFile.h"
#include "htmlpane/tests/support/DesignPaneSteps.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"
#include "uikit/WxLocale.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using Tamrovel::Dialog::MFC::ID_WIZFINISH;
using Tamrovel::Dialog::MFC::ID_WIZNEXT;

// Runs the gtest cases through the shared UI-test runner instead of gtest's own main.
int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

// Screenshots go under the build tree, so the desktop shots can be looked at after the run.
const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// Sets the text directly, with no keystrokes. The ASSERT ends only this helper when the id is not
// a text control.
void Type(wxWindow* parent, int id, const std::string& text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(parent->FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(wxString::FromUTF8(text));
}

std::string TextOf(wxWindow* parent, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(parent->FindWindow(id));
    return edit ? edit->GetValue().utf8_string() : std::string("<none>");
}

// The part of the screen the window covers, as the display shows it (a dialog over the frame
// reads back blank through wxScreenDC under Xvfb; ImageMagick's import reads the root window).
bool ScreenShot(wxWindow* window, const fs::path& png)
{
    // The crop geometry is width x height + x + y: a 400×300 window at (10, 20) gives
    // "400x300+10+20".
    const wxRect rect = window->GetScreenRect();
    fs::create_directories(png.parent_path());
    const std::string crop = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                             std::to_string(rect.x) + "+" + std::to_string(rect.y);
    using namespace std::chrono_literals;
    // If the external capture fails or exceeds 30 seconds, the toolkit's own window screenshot is
    // tried instead.
    return Tamrovel::RunProgram({"import", "-window", "root", "-crop", crop, png.string()}, 30s) ||
           Tamrovel::Test::SaveWindowScreenshot(window, png);
}

// Reads the stub programs' output one argument per line. A missing file gives an empty vector, so
// the comparison fails rather than throwing.
std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Sets up a session kit that holds the shipped templates, the shared sections and titles files,
// and two stub programs, then makes this variant current. The destructor puts the process-wide
// settings back.
class VoduzadorozUiTest : public ::testing::Test {
protected:
    VoduzadorozUiTest()
    {
        // The toolkit's own texts (the dialogs' standard buttons) in Chinese, as the program has them.
        Tamrovel::Ui::LoadWxChineseCatalog();
        const fs::path shipped = fs::path(SUITE_PROGRAM_DIR) / "SysData";
        // Real shipped data is copied, so the wizard finds its templates and the title dialog
        // finds its file.
        fs::copy(shipped / "VoduzadorozTemplates", kit.SysData() / "VoduzadorozTemplates", fs::copy_options::recursive);
        for (const char* file : {"VoduzadorozInitialNodes.txt", "SelfDefineTitle.ini"})
            fs::copy_file(shipped / file, kit.SysData() / file);
        // Written before App() first creates the program, like every setting made here.
        kit.SetSysInfo("ShowStartupDlg", "0");
        kit.AppInfo().SetVariant(CAppInfo::Variant::ApplicationSite);
        SetStudioPictureFolder(fs::path(SUITE_PROGRAM_DIR) / "CourseStudioRes");
        // Stand-ins for SiteComposer and Quillpress that write their arguments, one a line, next to
        // themselves.
        for (const char* name : {"SiteComposer", "Quillpress"}) {
            const fs::path stub = kit.ProgramFolder() / name;
            // The stub prints each argument on its own line and sends the whole loop's output to
            // <name>.txt beside itself. The arguments "/p/a.dcp" and "/p/a.doc" give a two-line
            // file, which Lines() reads back.
            std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/"
                                << name << ".txt\"\n";
            // Sets owner read, write and execute so the stub can be run; other permission bits are
            // cleared.
            fs::permissions(stub, fs::perms::owner_all);
        }
        // Both settings are static and shared by the whole run, so the destructor must restore
        // them.
        CAuthoringVariant::SetCurrent(VoduzadorozVariant());
        CStudioVariantWindows::SetCurrent(&windows);
    }

    ~VoduzadorozUiTest() override
    {
        // The app goes first, then idle processing lets the toolkit delete its pending windows
        // before the variant and windows are reset.
        app.reset();
        if (wxTheApp)
            wxTheApp->ProcessIdle();
        CStudioVariantWindows::SetCurrent(nullptr);
        CAuthoringVariant::SetCurrent(CAuthoringVariant::CourseStudio());
    }

    // The app is built lazily, so each test's kit settings are in place first. The per-process
    // instance name keeps it from meeting another running instance, and file-type registration
    // stays off so the test leaves the desktop's associations alone.
    CCourseStudioApp& App()
    {
        if (!app) {
            CCourseStudioApp::Options options;
            options.InstanceName = "VoduzadorozTest-" + std::to_string(::getpid());
            options.RegisterFileType = false;
            app = std::make_unique<CCourseStudioApp>(kit.AppInfo(), options);
        }
        return *app;
    }

    // Menu 128 and tool bar 128 of the application website.
    static void ExpectTheApplicationSitesMenusAndTools(CMainFrame& frame)
    {
        wxMenuBar* menus = frame.GetMenuBar();
        // Five menus; if the count is wrong the helper stops, and the caller's
        // ASSERT_NO_FATAL_FAILURE ends the test.
        ASSERT_EQ(menus->GetMenuCount(), 5u);
        EXPECT_NE(menus->FindItem(CVoduzadorozWindows::ID_EXPORT_WORD), nullptr);
        EXPECT_NE(menus->FindItem(CVoduzadorozWindows::ID_SET_SELF_DEFINE_TITLE), nullptr);
        // Commands that are expected to be absent from this variant's menus.
        const int absent[] = {CBookTreeView::ID_ADD_NODES, CBookTreeView::ID_DELETE_NODE, CMainFrame::ID_COMPOSE_HTML,
                              CBookTreeView::ID_MOVE_UP, CBookTreeView::ID_CREATE_NODE_FILE};
        for (int id : absent)
            EXPECT_EQ(menus->FindItem(id), nullptr) << id;
        EXPECT_EQ(menus->FindItem(CMainFrame::ID_APP_ABOUT)->GetItemLabel().utf8_string(), "关于申报网站开发工具(&A)...");
        wxToolBar* tools = frame.GetToolBar();
        // Six tools; position 5 is the last, the custom-title tool.
        ASSERT_EQ(tools->GetToolsCount(), 6u);
        EXPECT_EQ(tools->GetToolByPos(5)->GetLabel().utf8_string(), "自定义名称");
        EXPECT_EQ(tools->GetToolByPos(2)->GetKind(), wxITEM_NORMAL);
    }

    // The wizard without the initial-sections page, each page's caption in the title bar, makes
    // the course at project and opens it.
    void MakeTheCourseWithTheWizard(CMainFrame& frame, const fs::path& project)
    {
        // Filled in from inside the wizard callback and checked after RunCommand returns.
        std::string summary;
        std::vector<std::string> captions;
        const auto caption = [&captions](wxWindow* wizard) { captions.push_back(Tamrovel::Test::TitleOnScreen(wizard)); };
        // Any dialog other than the wizard is answered with cancel. For the wizard, wxID_NONE lets
        // it run modally while the queued callback drives its pages. hook->messages collects the
        // message boxes, which are printed on failure.
        auto hook = std::make_unique<Tamrovel::Test::CDialogHook>(wxID_OK, [&](wxDialog* dialog) {
            auto* wizard = dynamic_cast<CCreateProjectWizard*>(dialog);
            if (!wizard)
                return static_cast<int>(wxID_CANCEL);
            // Runs inside the wizard's modal loop. Capturing by reference is sound because
            // RunCommand does not return until the wizard closes.
            wizard->CallAfter([&, wizard] {
                Tamrovel::Test::PumpUntil([wizard] { return wizard->IsShown(); }, std::chrono::seconds(10));
                caption(wizard);
                // The search text and password are sent to the course server; the later checks
                // expect the course 大学物理 that it returns.
                Type(wizard, CGetCourseInfoPropertyPage::IDC_FIND, "大学");
                Type(wizard, CGetCourseInfoPropertyPage::IDC_PASSWORD, "secret1");
                Tamrovel::Test::Click(wizard, ID_WIZNEXT);
                ASSERT_EQ(wizard->GetActiveIndex(), 1);
                caption(wizard);
                // The folder page proposes projects folder / course name / the variant's
                // CourseFolderName.
                EXPECT_EQ(TextOf(wizard->FolderPage().GetWindow(), CSelectCourseFolderPropertyPage::IDC_FOLDER),
                          (kit.ProjectsFolder() / "大学物理" / "申报网站").string());
                Tamrovel::Test::Click(wizard, ID_WIZNEXT);
                ASSERT_EQ(wizard->GetActiveIndex(), 2);
                caption(wizard);
                // The template page is accepted with its default choice; the summary later names
                // it.
                Tamrovel::Test::Click(wizard, ID_WIZNEXT);
                ASSERT_EQ(wizard->GetActiveIndex(), 3);
                caption(wizard);
                summary = wizard->SummaryPage().GetSummary();
                Tamrovel::Test::Click(wizard, ID_WIZFINISH);
            });
            return static_cast<int>(wxID_NONE);
        });
        frame.RunCommand(CMainFrame::ID_NEW_COURSE);
        // If no course opened, the last message box's text explains why.
        ASSERT_TRUE(App().IsCourseOpen()) << (hook->messages.empty() ? "" : hook->messages.back().text);
        // The hook is removed so it cannot catch the dialogs of later steps.
        hook.reset();
        EXPECT_EQ(captions, (std::vector<std::string>{"新建课程向导－选择课程", "新建课程向导－设置课程目录",
                                                      "新建课程向导－选择课程模板", "新建课程向导－显示用户选择"}));
        EXPECT_EQ(App().GetCourse()->GetProjectPath(), project);
        EXPECT_EQ(summary, "课 程 名：大学物理\r\n教 师 名：王老师\r\n工 程 名：大学物理\r\n路    径：" +
                               (kit.ProjectsFolder() / "大学物理" / "申报网站").string() + "\r\n\r\n模    板：精品课程");
        EXPECT_EQ(frame.GetTitle().utf8_string(), "大学物理 - 砚湖课程开发系统2006申报网站开发工具");
        // 300 ms of events let the frame show the course before the ini is read.
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        // The recent entry is written once the course shows.
        EXPECT_EQ(Tamrovel::CIniFile(kit.AppInfo().GetUserIniPath()).GetIniValue("VoduzadorozRecentProject", "Recent0"),
                  project.string());
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "voduzadoroz-main.png"));
    }

    // Dialog 368: the second lead teacher gets a title of the teacher's own; Enter in its box
    // presses 确定. The database, the titles file and the tree take the title.
    void GiveTheSecondTeacherATitleOfTheirOwn(CMainFrame& frame)
    {
        bool shot = false;
        bool introEnabled = false;
        bool closedByEnter = false;
        Tamrovel::Test::CDialogHook titles(wxID_OK, [&](wxDialog* dialog) {
            auto* titleDialog = dynamic_cast<CSelfDefineTitleDlg*>(dialog);
            if (!titleDialog)
                return static_cast<int>(wxID_CANCEL);
            titleDialog->CallAfter([&, titleDialog] {
                // Read before anything is typed, as the dialog first shows it.
                introEnabled = titleDialog->Edit(CSelfDefineTitleDlgLogic::IDC_INTRO)->IsEnabled();
                Type(titleDialog, CSelfDefineTitleDlgLogic::IDC_TEACHER2, "李副教授");
                // Waits up to 5 s for the dialog to reach the screen, then 500 ms for painting
                // before the shot.
                Tamrovel::Test::PumpUntil([titleDialog] { return titleDialog->IsShownOnScreen(); },
                                          std::chrono::milliseconds(5000));
                Tamrovel::Test::PumpEvents(std::chrono::milliseconds(500));
                shot = ScreenShot(titleDialog, kShots / "voduzadoroz-dialog368.png");
                // The dialog must be active for the simulated key to reach it.
                Tamrovel::Test::PumpUntil([titleDialog] { return titleDialog->IsActive(); }, std::chrono::seconds(10));
                titleDialog->Edit(CSelfDefineTitleDlgLogic::IDC_TEACHER2)->SetFocus();
                wxUIActionSimulator keys;
                // A real key event. closedByEnter records whether Enter alone closed the dialog;
                // otherwise 确定 is clicked so the result checks still run.
                keys.Char(WXK_RETURN);
                closedByEnter = Tamrovel::Test::PumpUntil([titleDialog] { return !titleDialog->IsShown(); },
                                                          std::chrono::seconds(5));
                if (!closedByEnter)
                    Tamrovel::Test::Click(titleDialog, wxID_OK);
            });
            return static_cast<int>(wxID_NONE);
        });
        frame.RunCommand(CVoduzadorozWindows::ID_SET_SELF_DEFINE_TITLE);
        EXPECT_TRUE(shot);
        EXPECT_TRUE(introEnabled);
        EXPECT_TRUE(closedByEnter);
        const fs::path titleFile = App().GetCourse()->GetDataFolder() / SelfDefineTitleFileName;
        // The Book Id of 主讲教师二 is read from the course's titles file, then used to check the
        // database, the file and the tree.
        const int second = GetSelfDefineTitleId(titleFile, "主讲教师二");
        EXPECT_EQ(App().GetCourse()->GetDatabase().GetNode(second).Title, "李副教授");
        EXPECT_EQ(GetSelfDefineTitle(titleFile, "主讲教师二"), "李副教授");
        CBookTreeLogic& tree = frame.GetBookTreeView()->GetLogic();
        EXPECT_EQ(tree.GetText(tree.FindItemById(second)), "李副教授");
    }

    // 合成: the course check, then SiteComposer with the project path alone. 导出Word文件: the
    // document proposed in the course folder, Quillpress given the project and it.
    void ComposeAndExportWordWithTheProject(CMainFrame& frame, const fs::path& project)
    {
        // The output file is read right after RunCommand returns, so this relies on compose
        // waiting for the stub to finish.
        frame.RunCommand(CMainFrame::ID_COMPOSE);
        EXPECT_EQ(Lines(kit.ProgramFolder() / "SiteComposer.txt"), (std::vector<std::string>{project.string()}));

        // Catches the confirmation message box and answers it with OK.
        Tamrovel::Test::CDialogHook save(wxID_OK);
        fs::path proposed;
        // Replaces the save-file chooser: it records the proposed path and accepts it unchanged.
        windows.m_chooseWordFile = [&proposed](wxWindow*, const fs::path& file, fs::path& chosen) {
            proposed = chosen = file;
            return true;
        };
        frame.RunCommand(CVoduzadorozWindows::ID_EXPORT_WORD);
        EXPECT_EQ(Lines(kit.ProgramFolder() / "Quillpress.txt"),
                  (std::vector<std::string>{project.string(), (project.parent_path() / "大学物理.doc").string()}));
        EXPECT_EQ(proposed, project.parent_path() / "大学物理.doc");
        ASSERT_FALSE(save.messages.empty());
        EXPECT_EQ(save.messages.back().text, "课程已导出至" + (project.parent_path() / "大学物理.doc").string());
    }

    // The editor offers no in-site link button.
    static void ExpectTheEditorWithoutAnInSiteLinkButton(CMainFrame& frame)
    {
        // The editor is the splitter's view at the index registered for ViewEditor, wrapped in
        // CHostedView.
        auto* editor = dynamic_cast<CHostedView<CEditorView>*>(frame.Splitter().GetView(frame.GetViewIndex(ViewEditor)));
        ASSERT_NE(editor, nullptr);
        // Tool bar 1 holds the insert tools: the picture tool is present and the in-site link tool
        // is not.
        EXPECT_EQ(editor->Inner().GetToolBar(1)->FindById(CEditorView::ID_INSITE_LINK), nullptr);
        EXPECT_NE(editor->Inner().GetToolBar(1)->FindById(CEditorView::ID_INSERT_PICTURE), nullptr);
    }

    CSessionKit kit;
    CVoduzadorozWindows windows;
    std::unique_ptr<CCourseStudioApp> app;
};

// 退出 in the 文件 menu shows no key and the desktop binds none to it, as in CourseStudio.
TEST_F(VoduzadorozUiTest, TheExitItemHasNoKey)
{
    // The program starts with the logo suppressed and the main frame built.
    ASSERT_TRUE(App().InitInstance({"-nologo"}));
    wxMenuBar& menus = *App().GetMainFrame()->GetMenuBar();
    const wxMenuItem* exit = menus.FindItem(CMainFrame::ID_APP_EXIT);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->GetItemLabel().utf8_string(), "退出(&X)");
    EXPECT_FALSE(Tamrovel::Test::MenuItemHasKey(*exit));
    // The open-course item does report a key, which shows that MenuItemHasKey can detect one at
    // all.
    EXPECT_TRUE(Tamrovel::Test::MenuItemHasKey(*menus.FindItem(CMainFrame::ID_OPEN_COURSE)));
}

TEST_F(VoduzadorozUiTest, ANewCourseACustomTitleAndCompose)
{
    // Each step needs the one before it, starting with the course the wizard opens.
    ASSERT_TRUE(App().InitInstance({"-nologo"}));
    CMainFrame& frame = *App().GetMainFrame();
    EXPECT_EQ(frame.GetTitle().utf8_string(), "砚湖课程开发系统2006申报网站开发工具");
    ASSERT_NO_FATAL_FAILURE(ExpectTheApplicationSitesMenusAndTools(frame));
    const fs::path project = kit.ProjectsFolder() / "大学物理" / "申报网站" / "大学物理.dcp";
    // ASSERT_NO_FATAL_FAILURE ends the test when a helper's ASSERT fails, since the later steps
    // need its result.
    ASSERT_NO_FATAL_FAILURE(MakeTheCourseWithTheWizard(frame, project));
    ASSERT_NO_FATAL_FAILURE(GiveTheSecondTeacherATitleOfTheirOwn(frame));
    ASSERT_NO_FATAL_FAILURE(ComposeAndExportWordWithTheProject(frame, project));
    ASSERT_NO_FATAL_FAILURE(ExpectTheEditorWithoutAnInSiteLinkButton(frame));
}

// The editor alone in a frame of its own, for the editor's commands.
class CLoneEditorHost : public IViewHost {
public:
    // Every view request succeeds, and change marks are dropped; the editor needs nothing more
    // from its host here.
    bool ShowRightView(ViewKind, CNodeFile*, PromptKind) override { return true; }
    void MarkCourseChanged() override {}
};

// The teacher selects a typed line and inserts a picture, typing its path into the file dialog's
// location line. That line takes the display's selection, which collapses the page's selection: the
// picture still takes the selected text's place rather than going in beside it.
TEST_F(VoduzadorozUiTest, APictureChosenByTypingItsPathTakesThePlaceOfTheSelectedText)
{
    using namespace std::chrono_literals;
    using namespace Tamrovel::Test;
    // A temporary course with one page whose content is saved as CP936 HTML.
    CTestCourse course;
    CNodeFile page = course.Root().AddChild("第一节");
    page.CreateContent(NodeFileParam{});
    ASSERT_TRUE(page.SavePage(Tamrovel::ToCp936("<p>第一节 课程介绍</p>")));
    const fs::path picture = course / "pictures" / "photo.png";
    // The PNG written here is the path typed into the file dialog later.
    WriteFile(picture, PngBytes(40, 120, 200));

    CLoneEditorHost host;
    // The frame is destroyed at the end of the scope even when an ASSERT returns early. It is
    // hidden first, and events are pumped so the deferred destruction runs.
    struct CFrameOwner {
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("编辑器"), wxDefaultPosition,
                                     wxSize(900, 640));
        ~CFrameOwner()
        {
            frame->Hide();
            frame->Destroy();
            PumpEvents(50ms);
        }
    } owner;
    // The frame owns the view and the sizer once they are attached.
    auto* view = new CEditorView(owner.frame, host);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view, 1, wxEXPAND);
    owner.frame->SetSizer(sizer);
    owner.frame->Show();
    view->ShowNode(&page);
    PumpEvents(300ms);
    // Focuses the page, moves to the end, opens a new paragraph, types a line and selects it with
    // shift+Home.
    ASSERT_TRUE(FocusDesignPane(view->GetDesignPane()));
    ASSERT_TRUE(PressKeys("ctrl+End"));
    ASSERT_TRUE(PressKeys("Return"));
    ASSERT_TRUE(TypeInDesignPane(view->GetDesignPane(), "去课程简介"));
    ASSERT_TRUE(PressKeys("shift+Home"));
    std::string selected;
    ASSERT_TRUE(view->GetDesignPane().GetSelectedText(&selected));
    ASSERT_EQ(selected, "去课程简介");

    bool onScreen = false;
    bool shot = false;
    wxDialog* shown = nullptr;
    // Other dialogs are cancelled; the file dialog is driven by the queued callback below.
    CDialogHook hook(wxID_CANCEL, [&](wxDialog* dialog) -> int {
        // wxFileDialog passes the hook twice on its way to the screen.
        if (dialog == shown)
            return wxID_NONE;
        if (!dynamic_cast<wxFileDialog*>(dialog))
            return wxID_CANCEL;
        // Remembered so the hook's second pass for the same dialog is let through.
        shown = dialog;
        dialog->CallAfter([&, dialog] {
            onScreen = PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, 10s);
            PumpEvents(500ms);
            // ctrl+l opens the location line, and the path is typed there as keystrokes.
            PressKeys("ctrl+l");
            TypeKeys(picture.string());
            PumpEvents(500ms);
            shot = ReadFileDialog(dialog, kShots / "voduzadoroz-picture-dialog.png").photographed;
            // Return accepts the typed path and closes the dialog.
            PressKeys("Return");
        });
        return wxID_NONE;
    });
    // Clicking the tool opens the modal file dialog, which the hook drives; the click returns once
    // the dialog has closed.
    ASSERT_TRUE(ClickTool(view->GetToolBar(1), CEditorView::ID_INSERT_PICTURE));
    PumpEvents(300ms);
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(shot);
    std::string body;
    ASSERT_TRUE(view->GetEditorContent(body));
    // The picture is in the body and the selected words are gone, so it replaced the selection.
    EXPECT_NE(body.find("<img src=\"" + picture.string() + "\">"), std::string::npos) << body;
    EXPECT_EQ(body.find("去课程简介"), std::string::npos) << body;
    EXPECT_TRUE(SaveWindowScreenshot(view, kShots / "voduzadoroz-picture-over-selection.png"));
}

}  // namespace
