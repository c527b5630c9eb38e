/*
 * Fits the course studio frame to this variant. It builds the menu bar, accelerator keys and tool
 * bar, and binds the self-defined title and Word export commands. It also runs composing as an
 * outside program, trims the tree's context menu and handles picture and media insertion in the
 * editor. Commands that need the course go through frame.RunCourseCommand. Export and composing
 * first ask CanLeaveRightView, so the page being edited is saved before they read the course. The
 * Word target comes from the replaceable m_chooseWordFile rather than directly from the save
 * dialog.
 */
#include "voduzadoroz/windows/VoduzadorozWindows.h"

#include "voduzadoroz/WordExport.h"
#include "voduzadoroz/windows/SelfDefineTitleDlg.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseSession.h"
#include "coursestore/SelfDefineTitle.h"
#include "coursestore/WordDocument.h"
#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/ComposeCommand.h"
#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestudio/EditorCommands.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/CourseStudioApp.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/StudioPictures.h"
#include "uikit/WxText.h"
#include "foundation/Exception.h"
#include "uikit/UiWait.h"
#include "uikit/MessageBox.h"
#include "uikit/DialogTitle.h"

#include <wx/accel.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

using Tamrovel::Ui::U8;

namespace fs = std::filesystem;

namespace {

// CreateToolBar walks the table in order, so its order is the bar's order. The image index picks
// the same slot from both the normal and the disabled strip.
struct ToolButton {
    int id;  // 0: separator
    const char* text;
    int image;  // in CourseStudio's picture strips
};

// Tool bar 128 in its order; the pictures are the authoring program's of the same commands.
const ToolButton ToolButtons[] = {
    {CMainFrame::ID_NEW_COURSE, "新建课程", 0},
    {CMainFrame::ID_OPEN_COURSE, "打开课程", 1},
    {CMainFrame::ID_COMPOSE, "合成", 2},
    {0, "", 0},
    {CBookTreeView::ID_EDIT_NODE_FILE, "编辑内容", 8},
    {CVoduzadorozWindows::ID_SET_SELF_DEFINE_TITLE, "自定义名称", 6},
};

// The file chosen in an open-file dialog with the filter, the editor's selection kept across it;
// empty for Cancel.
std::string ChooseFile(CEditorView& editor, const char* filter)
{
    // The filter is in wx form: description and pattern pairs separated by '|', with the first
    // pair selected at the start.
    wxFileDialog dialog(&editor, Tamrovel::Ui::FileDialogTitle({}, wxFD_OPEN), wxEmptyString, wxEmptyString, U8(filter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // ShowKeepingSelection stands in for ShowModal so the design pane's selection survives the
    // dialog. Its result is compared like a modal return code.
    if (editor.GetDesignPane().ShowKeepingSelection(dialog) != wxID_OK)
        return {};
    return dialog.GetPath().utf8_string();
}

}  // namespace

const char* CVoduzadorozWindows::PictureFilter()
{
    return "所有图片文件(*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|"
           "*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|GIF 文件(*.gif)|*.gif|"
           "JPEG 文件(*.jpg,*.jpeg)|*.jpg;*.jpeg|BMP 文件(*.bmp)|*.bmp|PNG 文件(*.png)|*.png|所有文件(*.*)|*";
}

const char* CVoduzadorozWindows::MediaFilter()
{
    // The middle entries use their own patterns as descriptions, so "*.avi" appears as both label
    // and pattern.
    return "所有视频文件(*.avi;*.asf;*.wmv;*.mpg;*.mpeg)|*.avi;*.asf;*.wmv;*.mpg;*.mpeg|*.avi|*.avi|"
           "*.asf;*.wmv|*.asf;*.wmv|*.mpg;*.mpeg|*.mpg;*.mpeg|所有文件(*.*)|*";
}

bool CVoduzadorozWindows::CreateMenus(CMainFrame& frame)
{
    auto* file = new wxMenu;
    file->Append(CMainFrame::ID_NEW_COURSE, U8("新建课程(&N)...\tCtrl+N"));
    file->Append(CMainFrame::ID_OPEN_COURSE, U8("打开课程(&O)...\tCtrl+O"));
    file->AppendSeparator();
    file->Append(CMainFrame::ID_SET_TEMPLATE, U8("设置模板(&T)"));
    file->Append(CMainFrame::ID_DOWNLOAD_TEMPLATE, U8("下载模板(&D)..."));
    file->AppendSeparator();
    file->Append(CMainFrame::ID_COMPOSE, U8("合成(&C)"));
    file->Append(ID_EXPORT_WORD, U8("导出Word文件(&E)..."));
    file->AppendSeparator();
    auto* recent = new wxMenu;
    // The submenu needs an item to exist; SetRecentMenu receives both the submenu and the item
    // that holds it.
    recent->Append(CMainFrame::ID_RECENT_PLACEHOLDER, "temp");
    frame.SetRecentMenu(recent, file->AppendSubMenu(recent, U8("最近课程")));
    file->AppendSeparator();
    file->Append(CMainFrame::ID_APP_EXIT, U8("退出(&X)"));

    auto* edit = new wxMenu;
    edit->Append(CBookTreeView::ID_EDIT_NODE_FILE, U8("编辑栏目文件(&E)"));
    edit->AppendSeparator();
    edit->Append(ID_SET_SELF_DEFINE_TITLE, U8("设置自定义标题..."));

    auto* view = new wxMenu;
    view->AppendCheckItem(CMainFrame::ID_VIEW_TOOLBAR, U8("工具栏(&T)"));
    view->AppendCheckItem(CMainFrame::ID_VIEW_STATUS_BAR, U8("状态栏(&S)"));
    view->AppendSeparator();
    view->Append(CMainFrame::ID_PREVIEW_TEMPLATE, U8("预览(&P)"));

    auto* tools = new wxMenu;
    tools->Append(CMainFrame::ID_CHANGE_PASSWORD, U8("修改密码(&P)..."));
    tools->Append(CMainFrame::ID_SERVER_SETTINGS, U8("服务器设置(&S)..."));
    tools->AppendSeparator();
    tools->Append(CMainFrame::ID_OPTIONS, U8("选项(&O)..."));

    auto* help = new wxMenu;
    help->Append(CMainFrame::ID_APP_ABOUT, U8(CAuthoringVariant::Current().AboutMenuText));

    auto* bar = new wxMenuBar;
    bar->Append(file, U8("文件(&F)"));
    bar->Append(edit, U8("编辑(&E)"));
    bar->Append(view, U8("查看(&V)"));
    bar->Append(tools, U8("工具(&T)"));
    bar->Append(help, U8("帮助(&H)"));
    frame.SetMenuBar(bar);

    // The authoring program's keys: F2 still edits the selected section's title under its rules.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'S', CMainFrame::ID_SAVE},
        {wxACCEL_NORMAL, WXK_F6, CMainFrame::ID_NEXT_PANE},
        {wxACCEL_SHIFT, WXK_F6, CMainFrame::ID_PREV_PANE},
        {wxACCEL_NORMAL, WXK_F2, CBookTreeView::ID_EDIT_NODE_TITLE},
    };
    // The count comes from std::size, so adding a key to the array needs no other change.
    frame.SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
    return true;
}

bool CVoduzadorozWindows::CreateToolBar(CMainFrame& frame)
{
    wxToolBar* bar = frame.CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, wxID_ANY);
    bar->SetToolBitmapSize(wxSize(CMainFrame::ToolButtonSize, CMainFrame::ToolButtonSize));
    // Both strips are loaded once and sliced per button by ToolImage.
    const wxImage normal = LoadStudioImage(309);
    const wxImage disabled = LoadStudioImage(322);
    for (const ToolButton& button : ToolButtons) {
        if (button.id == 0) {
            bar->AddSeparator();
            continue;
        }
        bar->AddTool(button.id, U8(button.text), CMainFrame::ToolImage(normal, button.image),
                     CMainFrame::ToolImage(disabled, button.image), wxITEM_NORMAL, U8(button.text));
    }
    frame.SetToolBarTexts(true);
    return true;
}

void CVoduzadorozWindows::BindCommands(CMainFrame& frame)
{
    frame.Bind(
        wxEVT_MENU,
        [&frame](wxCommandEvent&) {
            // The title command runs through RunCourseCommand, which supplies the open course. The
            // lambda captures the frame by reference, so the frame must outlive this binding.
            frame.RunCourseCommand([&frame](CCourseSession& course) { OnSetSelfDefineTitle(frame, course); });
        },
        ID_SET_SELF_DEFINE_TITLE);
    frame.Bind(
        wxEVT_MENU,
        [this, &frame](wxCommandEvent&) {
            // The page being edited goes into the document only once it is saved.
            if (frame.CanLeaveRightView(true))
                frame.RunCourseCommand(
                    [this, &frame](CCourseSession& course) { OnExportWord(frame, course, m_chooseWordFile); });
        },
        ID_EXPORT_WORD);
    // Both commands are enabled only while a course is open.
    for (int id : {int(ID_SET_SELF_DEFINE_TITLE), int(ID_EXPORT_WORD)}) {
        frame.Bind(
            wxEVT_UPDATE_UI, [&frame](wxUpdateUIEvent& event) { event.Enable(frame.App().IsCourseOpen()); }, id);
    }
}

// Returns true even when leaving the editing view is refused; in that case nothing is composed.
bool CVoduzadorozWindows::OnCompose(CMainFrame& frame)
{
    // The page being edited goes into the site only once it is saved.
    if (!frame.CanLeaveRightView(true))
        return true;
    frame.RunCourseCommand([&frame](CCourseSession& course) {
        CBookTreeView& tree = *frame.GetBookTreeView();
        const auto argv = CComposeCommand::MakeComposerArgv(course.GetAppInfo().GetAppFolder(), course.GetProjectPath(),
                                                            CComposeCommand::Format::ApplicationSite);
        // The verifier runs as a callback inside RunOutsideProgram. Only the NotVerified result is
        // reported here; other results show nothing.
        if (tree.RunOutsideProgram(argv, [&] { return tree.VerifyCourseForCompose(course); }) ==
            CComposeCommand::Result::NotVerified) {
            Tamrovel::Ui::ShowMessage(&frame, {"验证课程失败！", "错误", Tamrovel::MessageIcon::Error});
        }
    });
    return true;
}

bool CVoduzadorozWindows::ShowTreeMenu(CBookTreeView& tree, int item)
{
    CBookTreeLogic& logic = tree.GetLogic();
    // The root item stands for the teacher. It gets only Export and Import, while a leaf section
    // also gets Edit File, enabled by its context-menu flags.
    const bool teacher = item == logic.GetRootItem();
    // A section with sub-sections gets no menu: only leaves hold content.
    if (!teacher && logic.HasChildren(item))
        return true;
    wxMenu menu;
    if (!teacher) {
        menu.Append(CBookTreeView::ID_MENU_EDIT_FILE, U8("编辑栏目文件(&E)"))->Enable(logic.GetContextMenu(item).bEditFile);
        menu.AppendSeparator();
    }
    menu.Append(CBookTreeView::ID_MENU_EXPORT, U8("导出(&X)"));
    menu.Append(CBookTreeView::ID_MENU_IMPORT, U8("导入(&I)"));
    // PopupMenu returns only when the menu closes, so the stack-held menu lives long enough.
    tree.PopupMenu(&menu);
    return true;
}

bool CVoduzadorozWindows::OnTreeKeyDown(CBookTreeView& tree, int keyCode)
{
    // The Delete key deletes nothing; every other key moves in the tree as usual.
    return keyCode == WXK_DELETE;
}

bool CVoduzadorozWindows::OnEditorCommand(CEditorView& editor, int id)
{
    if (id == CEditorView::ID_INSERT_PICTURE) {
        // Returns true whether or not a file was chosen, so a cancelled dialog still counts as
        // handled; any other id returns false.
        if (const std::string path = ChooseFile(editor, PictureFilter()); !path.empty())
            editor.InsertSnippet(PictureSnippet(path));
        return true;
    }
    if (id == CEditorView::ID_INSERT_MEDIA) {
        // A fixed 320 x 240 player that does not start by itself and shows no control panel.
        if (const std::string path = ChooseFile(editor, MediaFilter()); !path.empty())
            editor.InsertSnippet(VideoSnippet(path, false, false));
        return true;
    }
    return false;
}

bool CVoduzadorozWindows::HasEditorTool(int id) const
{
    // Only the in-site link tool is hidden.
    return id != CEditorView::ID_INSITE_LINK;
}

void CVoduzadorozWindows::OnSetSelfDefineTitle(CMainFrame& frame, CCourseSession& course)
{
    const fs::path file = course.GetDataFolder() / SelfDefineTitleFileName;
    CSelfDefineTitleDlgLogic values;
    values.Load(file);
    // The dialog stores its own copy of values, so Cancel leaves nothing to undo.
    CSelfDefineTitleDlg dialog(&frame, values);
    if (dialog.ShowModal() != wxID_OK)
        return;
    try {
        // Apply writes the file and renames tree items through RenameInTree. Only CException
        // failures are caught and shown; other exceptions pass to the caller.
        dialog.Logic().Apply(file, RenameInTree(frame.GetBookTreeView()->GetLogic()));
    } catch (const Tamrovel::CException& failure) {
        Tamrovel::Ui::ShowMessage(&frame, {failure.what(), "错误", Tamrovel::MessageIcon::Error});
    }
}

std::string CVoduzadorozWindows::DefaultWordFile(const CCourseSession& course)
{
    return Tamrovel::DefaultWordDocumentPath(course.GetProjectPath(), course.GetCourseInfo().Name).string();
}

bool CVoduzadorozWindows::ChooseWordFile(wxWindow* parent, const fs::path& proposed, fs::path& chosen)
{
    // The dialog opens in the proposed file's folder, with its name filled in.
    wxFileDialog dialog(parent, Tamrovel::Ui::FileDialogTitle("导出Word文件", wxFD_SAVE),
                        U8(proposed.parent_path().string()), U8(proposed.filename().string()),
                        U8("Word 文档 (*.doc)|*.doc"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetPath().utf8_string();
    // The dialog asked about the name as typed; a name that gains ".doc" here is asked about again.
    if (chosen.extension().empty()) {
        chosen += ".doc";
        std::error_code error;
        if (fs::exists(chosen, error) &&
            Tamrovel::Ui::ShowMessage(parent,
                                      {chosen.filename().string() + " 已经存在，要替换它吗？", "导出Word文件",
                                       Tamrovel::MessageIcon::Question},
                                      Tamrovel::MessageButtons::YesNo) != Tamrovel::MessageAnswer::Yes)
            return false;
    }
    return true;
}

void CVoduzadorozWindows::OnExportWord(CMainFrame& frame, CCourseSession& course, const WordFileChooser& choose)
{
    fs::path target;
    // Only a whole path: an empty or relative answer would land in whatever folder the program runs in.
    if (!choose(&frame, DefaultWordFile(course), target) || !target.is_absolute() || !target.has_filename())
        return;
    // This repeats ChooseWordFile's extension rule for choosers that do not add ".doc" themselves.
    if (target.extension().empty())
        target += ".doc";
    std::string error;
    bool exported = false;
    {
        // Only paint and layout events pass while Quillpress works.
        const wxWindowDisabler noInput;
        // DispatchPaintEvents is passed as the callback that keeps the window painted during the
        // export.
        exported = Tamrovel::Studio::ExportCourseToWord(course.GetAppInfo().GetAppFolder(), course.GetProjectPath(),
                                                        target, Tamrovel::Ui::DispatchPaintEvents, error);
    }
    if (!exported) {
        // An export that fails without an error text gets a generic failure message.
        Tamrovel::Ui::ShowMessage(
            &frame, {error.empty() ? std::string("导出Word文件失败！") : error, "错误", Tamrovel::MessageIcon::Error});
        return;
    }
    Tamrovel::Ui::ShowMessage(&frame, {"课程已导出至" + target.string(), "提示", Tamrovel::MessageIcon::Information});
}
