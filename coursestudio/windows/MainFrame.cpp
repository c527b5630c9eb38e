#include "coursestudio/windows/MainFrame.h"

#include "coursestudio/windows/BookShowView.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/ChildListView.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/InsiteLinkDlg.h"
#include "coursestudio/windows/EmptyView.h"
#include "coursestudio/windows/NothingView.h"
#include "coursestudio/windows/PromptView.h"
#include "coursestudio/windows/SplashWindow.h"
#include "coursestudio/windows/ShowContentView.h"
#include "coursestudio/windows/StudioPictures.h"
#include "coursestudio/windows/StudioVariantWindows.h"
#include "coursestudio/windows/TemplateCommands.h"
#include "coursestudio/windows/ToolBtnView.h"
#include "coursestudio/windows/VideoView.h"

#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/RecentCourseList.h"
#include "coursestore/AppInfo.h"
#include "coursestore/CourseSession.h"
#include "coursestore/NodeFileParam.h"
#include "foundation/PortHolder.h"
#include "uikit/FrameOnScreen.h"
#include "uikit/OpenDialogs.h"
#include "uikit/ToolOnScreen.h"
#include "uikit/WxText.h"
#include "uikit/WxLocale.h"

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <array>

using Tamrovel::Ui::U8;

namespace {

constexpr int ToolImageSize = CMainFrame::ToolButtonSize;
constexpr int IDT_LOCK_KEYS = 102;

struct ToolButton {
    int id;  // 0: separator
    const char* text;
};

// Tool bar 128 in its order.
const std::array<ToolButton, 15> ToolButtons{{
    {CMainFrame::ID_NEW_COURSE, "新建课程"},
    {CMainFrame::ID_OPEN_COURSE, "打开课程"},
    {CMainFrame::ID_COMPOSE, "合成"},
    {0, ""},
    {CBookTreeView::ID_ADD_NODES, "添加栏目"},
    {CBookTreeView::ID_ADD_CHILD_NODES, "添加子栏目"},
    {CBookTreeView::ID_DELETE_NODE, "删除栏目"},
    {0, ""},
    {CBookTreeView::ID_EDIT_NODE_TITLE, "编辑标题"},
    {0, ""},
    {CBookTreeView::ID_CREATE_NODE_FILE, "创建内容"},
    {CBookTreeView::ID_EDIT_NODE_FILE, "编辑内容"},
    {0, ""},
    {CBookTreeView::ID_MOVE_UP, "上移"},
    {CBookTreeView::ID_MOVE_DOWN, "下移"},
}};

// The prompt each command of the frame and the course tree shows in the status bar while its menu
// item is highlighted or its button is pointed at (a view's own buttons carry their prompts).
const std::array<std::pair<int, const char*>, 24> CommandPrompts{{
    {CMainFrame::ID_NEW_COURSE, "新建一个课程"},
    {CMainFrame::ID_OPEN_COURSE, "打开一个已有的课程"},
    {CMainFrame::ID_SET_TEMPLATE, "为课程选择已安装的网站模板"},
    {CMainFrame::ID_DOWNLOAD_TEMPLATE, "从课程服务器下载网站模板"},
    {CMainFrame::ID_COMPOSE, "把课程合成为课程网站或翠岭课堂格式"},
    {CMainFrame::ID_COMPOSE_HTML, "把课程合成为HTML格式的课程网站"},
    {CMainFrame::ID_COMPOSE_CLASSROOM, "把课程合成为翠岭课堂格式"},
    {CMainFrame::ID_APP_EXIT, "退出程序"},
    {CBookTreeView::ID_ADD_NODES, "添加单个（或多个）栏目"},
    {CBookTreeView::ID_ADD_CHILD_NODES, "为选中的栏目添加子栏目"},
    {CBookTreeView::ID_DELETE_NODE, "删除选中的栏目及其下级栏目"},
    {CBookTreeView::ID_EDIT_NODE_TITLE, "编辑选中栏目的标题"},
    {CBookTreeView::ID_CREATE_NODE_FILE, "为选中的栏目创建内容"},
    {CBookTreeView::ID_EDIT_NODE_FILE, "编辑选中栏目的内容"},
    {CBookTreeView::ID_CLEAR_CONTENT, "清空选中栏目的内容"},
    {CBookTreeView::ID_MOVE_UP, "把选中的栏目上移一位"},
    {CBookTreeView::ID_MOVE_DOWN, "把选中的栏目下移一位"},
    {CMainFrame::ID_VIEW_TOOLBAR, "显示或隐藏工具栏"},
    {CMainFrame::ID_VIEW_STATUS_BAR, "显示或隐藏状态栏"},
    {CMainFrame::ID_PREVIEW_TEMPLATE, "总体效果预览"},
    {CMainFrame::ID_CHANGE_PASSWORD, "修改课程的密码"},
    {CMainFrame::ID_SERVER_SETTINGS, "设置课程服务器的地址"},
    {CMainFrame::ID_OPTIONS, "设置程序启动时的选择和Office文档的保存方式"},
    {CMainFrame::ID_APP_ABOUT, "显示程序的版本和版权信息"},
}};

// The status-bar prompt of a command ("" for a command without one).
wxString CommandPrompt(int id)
{
    for (const auto& [command, prompt] : CommandPrompts)
        if (command == id)
            return U8(prompt);
    return {};
}

void GiveMenuPrompts(wxMenu& menu)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu())
            GiveMenuPrompts(*item->GetSubMenu());
        else if (item->GetHelp().empty())
            item->SetHelp(CommandPrompt(item->GetId()));
    }
}

// The section commands of menu 128, the tool bar and menu 301, and what each asks of the selection.
// The tree's own commands go to the tree's handler, the one its context menu reaches; menu 301 runs
// the new-section-file wizard on a kind of content.
enum class SectionNeeds { Section, SectionOrRoot, EditableContent };
struct SectionCommand {
    int id;
    SectionNeeds needs;
    void (*run)(CBookTreeView&);  // null: the tree's handler of the id
};
const SectionCommand SectionCommands[] = {
    {CBookTreeView::ID_ADD_NODES, SectionNeeds::Section, nullptr},
    {CBookTreeView::ID_ADD_CHILD_NODES, SectionNeeds::SectionOrRoot, nullptr},
    {CBookTreeView::ID_DELETE_NODE, SectionNeeds::Section, nullptr},
    {CBookTreeView::ID_EDIT_NODE_TITLE, SectionNeeds::Section, nullptr},
    {CBookTreeView::ID_CREATE_NODE_FILE, SectionNeeds::Section, nullptr},
    {CBookTreeView::ID_EDIT_NODE_FILE, SectionNeeds::EditableContent, nullptr},
    {CBookTreeView::ID_CLEAR_CONTENT, SectionNeeds::EditableContent, nullptr},
    {CBookTreeView::ID_MOVE_UP, SectionNeeds::Section, nullptr},
    {CBookTreeView::ID_MOVE_DOWN, SectionNeeds::Section, nullptr},
    {CMainFrame::ID_CREATE_INTERNAL, SectionNeeds::Section,
     [](CBookTreeView& tree) { tree.CreateNodeFile(CreateBlankPage); }},
    {CMainFrame::ID_CREATE_OUTSIDE_EDITOR, SectionNeeds::Section,
     [](CBookTreeView& tree) { tree.CreateNodeFile(CreateOfficeDocument); }},
    {CMainFrame::ID_CREATE_FILE, SectionNeeds::Section,
     [](CBookTreeView& tree) { tree.CreateNodeFile(CreateOutsideFile); }},
    {CMainFrame::ID_CREATE_LINK, SectionNeeds::Section,
     [](CBookTreeView& tree) { tree.CreateNodeFile(CreateOutsideLink); }},
    {CMainFrame::ID_CREATE_SITE_LINK, SectionNeeds::Section,
     [](CBookTreeView& tree) { tree.CreateNodeFile(CreateInSiteLink); }},
    {CMainFrame::ID_CREATE_VIDEO, SectionNeeds::Section, [](CBookTreeView& tree) { tree.CreateNodeFile(CreateVideo); }},
    {CMainFrame::ID_CREATE_AUTHOR, SectionNeeds::Section,
     [](CBookTreeView& tree) { tree.CreateNodeFile(CreateCourseware); }},
    {CMainFrame::ID_CREATE_SITE, SectionNeeds::Section, [](CBookTreeView& tree) { tree.CreateNodeFile(CreateSite); }},
    {CMainFrame::ID_CREATE_FOLDER, SectionNeeds::Section,
     [](CBookTreeView& tree) { tree.CreateNodeFile(CreateFromFolderTree); }},
};

// Without a tree that says otherwise, these need only an open course.
bool NeedsOnlyOpenCourse(int id)
{
    return id == CMainFrame::ID_SET_TEMPLATE || id == CMainFrame::ID_COMPOSE_HTML ||
           id == CMainFrame::ID_COMPOSE_CLASSROOM || id == CMainFrame::ID_PREVIEW_TEMPLATE ||
           id == CMainFrame::ID_COMPOSE;
}

wxMenu* CreateTypeMenu()
{
    auto* menu = new wxMenu;
    menu->Append(CMainFrame::ID_CREATE_INTERNAL, U8("内部编辑器(&I)"));
    menu->Append(CMainFrame::ID_CREATE_OUTSIDE_EDITOR, U8("外部编辑器(&O)"));
    menu->Append(CMainFrame::ID_CREATE_FILE, U8("外部文件(&F)"));
    menu->Append(CMainFrame::ID_CREATE_LINK, U8("外部链接(&L)"));
    menu->Append(CMainFrame::ID_CREATE_SITE_LINK, U8("站内链接(&N)"));
    menu->Append(CMainFrame::ID_CREATE_VIDEO, U8("新建视频(&V)"));
    menu->Append(CMainFrame::ID_CREATE_AUTHOR, U8("导入奥思(&A)"));
    menu->Append(CMainFrame::ID_CREATE_SITE, U8("导入站点(&W)"));
    menu->Append(CMainFrame::ID_CREATE_FOLDER, U8("导入目录(&D)"));
    return menu;
}

wxMenu* ExportFormatMenu()
{
    auto* menu = new wxMenu;
    menu->Append(CMainFrame::ID_COMPOSE_HTML, U8("合成HTML格式(&H)"));
    menu->Append(CMainFrame::ID_COMPOSE_CLASSROOM, U8("合成翠岭课堂格式(&S)"));
    return menu;
}

// One image of a strip of equal squares; an empty square when the strip lacks it.
wxBitmap StripImage(const wxImage& strip, int index)
{
    // Cut from the image: a bitmap's sub-bitmap converts the whole strip again for each square.
    if (strip.IsOk() && (index + 1) * ToolImageSize <= strip.GetWidth() && strip.GetHeight() >= ToolImageSize)
        return wxBitmap(strip.GetSubImage(wxRect(index * ToolImageSize, 0, ToolImageSize, ToolImageSize)));
    return TransparentPicture(wxSize(ToolImageSize, ToolImageSize));
}

}  // namespace

void CMainFrame::PauseCourseCheck()
{
    m_heartbeat.Pause();
    SyncCourseCheckTimer();
}

void CMainFrame::ResumeCourseCheck()
{
    m_heartbeat.Resume();
    SyncCourseCheckTimer();
}

// Made in the screen's work area, the size it is shown maximised in (also without a window manager,
// where Maximize does nothing): its panes are laid out once, not again for a new size.
CMainFrame::CMainFrame(IFrameOwner& app) : CMainFrame(app, wxDisplay(0u).GetClientArea()) {}

CMainFrame::CMainFrame(IFrameOwner& app, const wxRect& workArea)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(CAuthoringVariant::Current().MainTitle), workArea.GetPosition(),
              workArea.GetSize()),
      m_app(app),
      m_pPortHolder(std::make_unique<Tamrovel::PortHolder>(app.Settings().GetAppFolder() / "Port.txt")),
      m_courseCheckTimer(this, IDT_COURSE_CHECK),
      m_lockTimer(this, IDT_LOCK_KEYS)
{
    // Shown at once, not when the window manager has told the size of its frame: wx would make the
    // window at a width of two pixels for the wait and lay the course out at that size when it
    // opens before the answer. Maximised, the frame takes the size the window manager gives.
    m_deferShow = false;
    // wx then takes the window's own corner for the frame's: the display's frame is kept instead.
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        const wxRect outer = Tamrovel::Ui::FrameOnScreen(*this);
        if (!outer.IsEmpty()) {
            m_x = outer.x;
            m_y = outer.y;
        }
        event.Skip();
    });
    // The dialogs open from now on are known to the course check.
    Tamrovel::Ui::COpenDialogs::Get();
    m_bHasPortHolder = true;
    CSplashWindow::ShowSplash(this);
    m_pPortHolder->OpenPorts();
    SetName("CourseStudio");
    // The menus are the first texts wx may translate.
    Tamrovel::Ui::InstallProgramLocale();
    CreateMenus();
    CreateToolBar128();
    CreateStatusBar4();
    GiveCommandPrompts();
    OnCreateClient();
    BindCommands();
    ShowRightView(ViewEmpty);
}

CMainFrame::~CMainFrame()
{
    m_courseCheckTimer.Stop();
    m_lockTimer.Stop();
    m_pPortHolder->ClosePorts();
}

CAppInfo& CMainFrame::Settings() const
{
    return m_app.Settings();
}

wxBitmap CMainFrame::ToolImage(const wxImage& strip, int index)
{
    return StripImage(strip, index);
}

void CMainFrame::SetRecentMenu(wxMenu* menu, wxMenuItem* item)
{
    m_pRecentMenu = menu;
    m_pRecentItem = item;
}

void CMainFrame::CreateMenus()
{
    if (CStudioVariantWindows::Current().CreateMenus(*this))
        return;
    auto* file = new wxMenu;
    file->Append(ID_NEW_COURSE, U8("新建课程(&N)...\tCtrl+N"));
    file->Append(ID_OPEN_COURSE, U8("打开课程(&O)...\tCtrl+O"));
    file->AppendSeparator();
    file->Append(ID_SET_TEMPLATE, U8("设置模板(&T)"));
    file->Append(ID_DOWNLOAD_TEMPLATE, U8("下载模板(&D)..."));
    file->AppendSeparator();
    file->AppendSubMenu(ExportFormatMenu(), U8("合成(&C)"));
    file->AppendSeparator();
    m_pRecentMenu = new wxMenu;
    m_pRecentMenu->Append(ID_RECENT_PLACEHOLDER, "temp");
    m_pRecentItem = file->AppendSubMenu(m_pRecentMenu, U8("最近课程"));
    file->AppendSeparator();
    file->Append(ID_APP_EXIT, U8("退出(&X)"));

    auto* edit = new wxMenu;
    edit->Append(CBookTreeView::ID_ADD_NODES, U8("添加栏目(&N)"));
    edit->Append(CBookTreeView::ID_ADD_CHILD_NODES, U8("添加子栏目(&R)"));
    edit->Append(CBookTreeView::ID_DELETE_NODE, U8("删除栏目(&D)"));
    edit->AppendSeparator();
    edit->Append(CBookTreeView::ID_EDIT_NODE_TITLE, U8("编辑栏目标题(&T)\tF2"));
    edit->AppendSeparator();
    edit->Append(CBookTreeView::ID_CREATE_NODE_FILE, U8("创建栏目文件(&C)"));
    edit->Append(CBookTreeView::ID_EDIT_NODE_FILE, U8("编辑栏目文件(&E)"));
    edit->Append(CBookTreeView::ID_CLEAR_CONTENT, U8("清空栏目内容(&P)"));
    edit->AppendSeparator();
    edit->Append(CBookTreeView::ID_MOVE_UP, U8("栏目上移(&U)"));
    edit->Append(CBookTreeView::ID_MOVE_DOWN, U8("栏目下移(&W)"));

    auto* view = new wxMenu;
    view->AppendCheckItem(ID_VIEW_TOOLBAR, U8("工具栏(&T)"));
    view->AppendCheckItem(ID_VIEW_STATUS_BAR, U8("状态栏(&S)"));
    view->AppendSeparator();
    view->Append(ID_PREVIEW_TEMPLATE, U8("预览(&P)"));

    auto* tools = new wxMenu;
    tools->Append(ID_CHANGE_PASSWORD, U8("修改密码(&P)..."));
    tools->Append(ID_SERVER_SETTINGS, U8("服务器设置(&S)..."));
    tools->AppendSeparator();
    tools->Append(ID_OPTIONS, U8("选项(&O)..."));

    auto* help = new wxMenu;
    help->Append(ID_APP_ABOUT, U8("关于砚湖课程制作工具(&A)..."));

    auto* bar = new wxMenuBar;
    bar->Append(file, U8("文件(&F)"));
    bar->Append(edit, U8("编辑(&E)"));
    bar->Append(view, U8("查看(&V)"));
    bar->Append(tools, U8("工具(&T)"));
    bar->Append(help, U8("帮助(&H)"));
    SetMenuBar(bar);

    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'S', ID_SAVE},
        {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
        {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
    };
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
}

void CMainFrame::GiveCommandPrompts()
{
    if (wxMenuBar* menus = GetMenuBar())
        for (size_t i = 0; i < menus->GetMenuCount(); ++i)
            GiveMenuPrompts(*menus->GetMenu(i));
    if (wxToolBar* bar = GetToolBar())
        GiveToolPrompts(*bar);
}

void CMainFrame::GiveToolPrompts(wxWindow& window)
{
    for (wxWindow* child : window.GetChildren())
        GiveToolPrompts(*child);
    auto* bar = dynamic_cast<wxToolBar*>(&window);
    if (!bar)
        return;
    // A button says what its menu item says; a command of a tool bar only has its own prompt.
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (!tool || tool->IsSeparator() || tool->IsControl() || !tool->GetLongHelp().empty())
            continue;
        const wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(tool->GetId()) : nullptr;
        bar->SetToolLongHelp(tool->GetId(),
                             item && !item->GetHelp().empty() ? item->GetHelp() : CommandPrompt(tool->GetId()));
    }
    Tamrovel::Ui::PromptDisabledTools(*bar);
}

void CMainFrame::CreateToolBar128()
{
    if (CStudioVariantWindows::Current().CreateToolBar(*this))
        return;
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, wxID_ANY);
    bar->SetToolBitmapSize(wxSize(ToolImageSize, ToolImageSize));
    const wxImage normal = LoadStudioImage(309);
    const wxImage disabled = LoadStudioImage(323);
    int image = 0;
    for (const ToolButton& button : ToolButtons) {
        if (button.id == 0) {
            bar->AddSeparator();
            continue;
        }
        const wxItemKind kind = button.id == CBookTreeView::ID_CREATE_NODE_FILE ? wxITEM_DROPDOWN : wxITEM_NORMAL;
        bar->AddTool(button.id, U8(button.text), ToolImage(normal, image), ToolImage(disabled, image), kind,
                     U8(button.text));
        ++image;
    }
    // "创建内容" runs the wizard from its face and offers the kinds from its arrow; "合成" opens
    // its menu wherever it is clicked (OnComposeButton).
    bar->SetDropdownMenu(CBookTreeView::ID_CREATE_NODE_FILE, CreateTypeMenu());
    SetToolBarTexts(true);
}

void CMainFrame::SetToolBarTexts(bool withText)
{
    wxToolBar* bar = GetToolBar();
    if (!bar)
        return;
    long style = bar->GetWindowStyleFlag();
    style = withText ? (style | wxTB_TEXT) : (style & ~wxTB_TEXT);
    bar->SetWindowStyleFlag(style);
    bar->Realize();
    SendSizeEvent();
    bar->Refresh();
}

void CMainFrame::CreateStatusBar4()
{
    CreateStatusBar(4);
    const int widths[] = {-1, 48, 48, 48};
    GetStatusBar()->SetStatusWidths(4, widths);
    SetStatusText(U8("就绪"), 0);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { UpdateLockIndicators(); }, IDT_LOCK_KEYS);
    m_lockTimer.Start(500);
}

void CMainFrame::UpdateLockIndicators()
{
    static const wxKeyCode keys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};
    static const char* const texts[] = {"大写", "数字", "滚动"};
    for (int i = 0; i < 3; ++i) {
        const bool on = wxGetKeyState(keys[i]);
        if (on != m_lockStates[i] || GetStatusBar()->GetStatusText(i + 1).empty() == on) {
            m_lockStates[i] = on;
            SetStatusText(on ? U8(texts[i]) : wxString(), i + 1);
        }
    }
}

void CMainFrame::OnCreateClient()
{
    m_pSplitter = new CBookSplitterWnd(this);
    wxWindow* tree = CreateTreePane(m_pSplitter);
    // Only the view shown first is made with the frame; each other view (MakeView) is made when
    // first needed, so that the course shows without waiting for them or for WebKit's processes.
    m_nEmptyView = AddView<CEmptyView>();
    m_pSplitter->SplitPanes(tree, m_nTreeWidth);
}

int CMainFrame::MakeView(ViewKind kind)
{
    // A view's own tool bars show their buttons' prompts in the status bar as the frame's does.
    const auto made = [this](int& index, auto make) {
        if (index < 0) {
            index = make();
            GiveToolPrompts(*m_pSplitter->GetView(index));
        }
        return index;
    };
    switch (kind) {
    case ViewContent:
        return made(m_nContentView, [this] { return AddView<CHostedView<CShowContentView>>(); });
    case ViewEditor:
        return made(m_nEditorView, [this] { return AddView<CHostedView<CEditorView>>(); });
    case ViewChildList:
        return made(m_nChildListView, [this] { return AddView<CChildListView>(); });
    case ViewToolBtn:
        return made(m_nToolBtnView, [this] { return AddView<CHostedView<CToolBtnView>>(); });
    case ViewVideoPreview:
        // Only when GStreamer can play the course videos.
        if (!m_app.Media().bPlayer)
            return -1;
        return made(m_nVideoView, [this] { return AddView<CHostedView<CVideoView>>(); });
    case ViewPrompt:
        return made(m_nPromptView, [this] { return AddView<CPromptView>(); });
    case ViewEmpty:
        return m_nEmptyView;
    case ViewNothing:
        return made(m_nNothingView, [this] { return AddView<CNothingView>(); });
    }
    return -1;
}

wxWindow* CMainFrame::CreateTreePane(wxWindow* parent)
{
    m_pTreeView = new CBookTreeView(parent, *this);
    m_pTreeView->GetLogic().SetMediaSupport([this] { return Media(); });
    return m_pTreeView;
}

void CMainFrame::MarkCourseChanged()
{
    if (CCourseSession* course = m_app.GetCourse())
        course->MarkChanged();
}

bool CMainFrame::ChooseInSiteLink(wxWindow* parent, std::string& link)
{
    CCourseSession* course = m_app.GetCourse();
    if (!course)
        return false;
    const CNodeFile* editing = m_pTreeView->GetSelectedNode();
    CSetSiteLinkDlg dialog(parent, *course, editing ? editing->GetId() : -1);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    link = dialog.m_strLink;
    return true;
}

MediaSupport CMainFrame::Media() const
{
    return m_app.Media();
}

void CMainFrame::SelectChildSection(int id)
{
    if (m_pTreeView)
        m_pTreeView->SelectChildById(id);
}

std::filesystem::path CMainFrame::SysDataFolder() const
{
    return Settings().GetSysDataFolder();
}

void CMainFrame::FillTree()
{
    if (CCourseSession* course = m_app.GetCourse())
        m_pTreeView->Fill(*course);
}

void CMainFrame::ClearTree()
{
    m_pTreeView->Clear();
}

void CMainFrame::BindCommands()
{
    BindProgramCommands();
    BindSiteCommands();
    BindSectionCommands();
    BindWindowCommands();
    CStudioVariantWindows::Current().BindCommands(*this);
}

// The program's own commands: courses made and opened, its settings, about and exit.
void CMainFrame::BindProgramCommands()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnNewCourse(); }, ID_NEW_COURSE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnOpenCourse(); }, ID_OPEN_COURSE);
    for (int i = 0; i < CAppInfo::RecentProjectCount; ++i) {
        const int command = CRecentCourseList::FirstCommandId + i;
        Bind(
            wxEVT_MENU, [this, command](wxCommandEvent&) { m_app.OnRecentCourse(command); },
            Tamrovel::Ui::WxCommandId(command));
    }
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnChangePassword(); }, ID_CHANGE_PASSWORD);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_app.IsCourseOpen()); }, ID_CHANGE_PASSWORD);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnOptions(); }, ID_OPTIONS);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnServerSettings(); }, ID_SERVER_SETTINGS);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_app.OnAppAbout(); }, ID_APP_ABOUT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ID_APP_EXIT);
}

// The course's site: its template, and its composition into a site or a classroom package.
void CMainFrame::BindSiteCommands()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnComposeButton(); }, ID_COMPOSE);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::UpdateTreeCommand, this, ID_COMPOSE);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            RunCourseCommand([this](CCourseSession& course) { RunSetTemplateCommand(this, course, *m_pTreeView); });
        },
        ID_SET_TEMPLATE);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            CCourseCheckPause pause(*this);
            RunDownloadTemplateCommand(this, Settings());
        },
        ID_DOWNLOAD_TEMPLATE);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            RunCourseCommand([this](CCourseSession& course) { RunPreviewTemplateCommand(this, course); });
        },
        ID_PREVIEW_TEMPLATE);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            // The page being edited goes into the site only once it is saved.
            if (CanLeaveRightView(true))
                RunCourseCommand([this](CCourseSession& course) { m_pTreeView->ComposeHtml(course); });
        },
        ID_COMPOSE_HTML);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            // The page being edited goes into the site only once it is saved.
            if (CanLeaveRightView(true))
                RunCourseCommand([this](CCourseSession& course) { m_pTreeView->ComposeClassroom(course); });
        },
        ID_COMPOSE_CLASSROOM);
    for (int id : {ID_SET_TEMPLATE, ID_DOWNLOAD_TEMPLATE, ID_PREVIEW_TEMPLATE, ID_COMPOSE_HTML, ID_COMPOSE_CLASSROOM})
        Bind(wxEVT_UPDATE_UI, &CMainFrame::UpdateTreeCommand, this, id);
}

// The section commands, which the course tree carries out.
void CMainFrame::BindSectionCommands()
{
    for (const SectionCommand& command : SectionCommands) {
        Bind(
            wxEVT_MENU,
            [this, run = command.run](wxCommandEvent& event) {
                if (run)
                    run(*m_pTreeView);
                else
                    m_pTreeView->GetEventHandler()->ProcessEventLocally(event);
            },
            command.id);
        Bind(
            wxEVT_UPDATE_UI,
            [this, needs = command.needs](wxUpdateUIEvent& event) {
                // Section commands wait while the editor shows a page.
                bool enable = m_app.IsCourseOpen() && !(m_nEditorView >= 0 && m_nCurView == m_nEditorView);
                if (enable && needs == SectionNeeds::SectionOrRoot)
                    enable = m_pTreeView->CanAddChildNode();
                else if (enable && needs == SectionNeeds::Section)
                    enable = m_pTreeView->CanAddNode();
                else if (enable)
                    enable = m_pTreeView->CanEditNodeFile();
                event.Enable(enable);
            },
            command.id);
    }
}

// The window's own: its bars shown or hidden, the editor's save key, the focus between the panes,
// the course check's timer and the close.
void CMainFrame::BindWindowCommands()
{
    // Ctrl+S saves the page the editor shows.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (CEditorView* editor = ShownEditor())
                editor->SaveContent(true, false, true);
        },
        ID_SAVE);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            GetToolBar()->Show(!GetToolBar()->IsShown());
            SendSizeEvent();
        },
        ID_VIEW_TOOLBAR);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(GetToolBar() && GetToolBar()->IsShown()); },
        ID_VIEW_TOOLBAR);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            GetStatusBar()->Show(!GetStatusBar()->IsShown());
            SendSizeEvent();
        },
        ID_VIEW_STATUS_BAR);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(GetStatusBar() && GetStatusBar()->IsShown()); },
        ID_VIEW_STATUS_BAR);
    // F6 and Shift+F6: the focus goes between the tree and the right pane.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            wxWindow* focus = FindFocus();
            const bool inTree = focus && (focus == m_pTreeView || m_pTreeView->IsDescendant(focus));
            if (inTree && GetCurrentView())
                GetCurrentView()->SetFocus();
            else
                m_pTreeView->SetFocus();
        },
        ID_NEXT_PANE, ID_PREV_PANE);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { RunCourseCheck(); }, IDT_COURSE_CHECK);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

void CMainFrame::RunCourseCommand(const std::function<void(CCourseSession&)>& command)
{
    CCourseSession* course = m_app.GetCourse();
    if (!course || !m_app.IsCourseOpen())
        return;
    CCourseCheckPause pause(*this);
    command(*course);
}

void CMainFrame::UpdateTreeCommand(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    event.Enable(id == ID_DOWNLOAD_TEMPLATE || (NeedsOnlyOpenCourse(id) && m_app.IsCourseOpen()));
}

void CMainFrame::OnComposeButton()
{
    if (CStudioVariantWindows::Current().OnCompose(*this))
        return;
    std::unique_ptr<wxMenu> menu(ExportFormatMenu());
    // The menu hangs from the button's lower left corner, as a drop-down arrow's menu does, so that
    // it leaves the button's label in sight; at the pointer when the bar does not show the button.
    const wxRect button = GetToolBar() ? Tamrovel::Ui::ToolOnScreen(*GetToolBar(), ID_COMPOSE) : wxRect();
    PopupMenu(menu.get(), button.IsEmpty() ? wxDefaultPosition : ScreenToClient(button.GetBottomLeft() + wxPoint(0, 1)));
}

void CMainFrame::RunCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

int CMainFrame::GetViewIndex(ViewKind kind)
{
    const int index = MakeView(kind);
    // A view not made in this program shows the nothing view.
    return index >= 0 ? index : MakeView(ViewNothing);
}

CBookShowView* CMainFrame::GetCurrentView() const
{
    return m_pSplitter->GetView(m_nCurView);
}

bool CMainFrame::CanLeaveRightView(bool bCanCancel)
{
    CBookShowView* view = GetCurrentView();
    return !view || view->CanLeave(bCanCancel);
}

bool CMainFrame::ShowRightView(ViewKind kind, CNodeFile* node, PromptKind prompt)
{
    return ShowViewAt(GetViewIndex(kind), node, prompt);
}

bool CMainFrame::CanLeaveRightView()
{
    // A view being shown lets events flow while its page loads: a selection or an edit of the tree
    // taken then would show another section under the one being shown.
    return m_nShowingView < 0 && CanLeaveRightView(true);
}

bool CMainFrame::ShowViewAt(int index, CNodeFile* node, PromptKind prompt)
{
    // During a show the view being shown may hand the pane on (to the file view, the new-window
    // prompt), but only while it is still the view shown: a switch under its wait (a course
    // closed) has moved the pane on from the section it would hand on.
    if (m_nShowingView >= 0 && m_nShowingView != m_nCurView)
        return false;
    if (!m_pSplitter->GetView(index) || !CanLeaveRightView(true))
        return false;
    ShowViewNow(index, node, prompt);
    return true;
}

void CMainFrame::LeaveToEmptyView()
{
    if (ShowRightView(ViewEmpty))
        return;
    CanLeaveRightView(false);
    ShowViewNow(GetViewIndex(ViewEmpty), nullptr, PromptNone);
}

void CMainFrame::ShowViewNow(int index, CNodeFile* node, PromptKind prompt)
{
    if (CBookShowView* shown = GetCurrentView())
        shown->Leave();
    m_pSplitter->ShowView(index);
    m_nCurView = index;
    CBookShowView* view = m_pSplitter->GetView(index);
    view->m_pNode = node;
    view->m_nPrompt = prompt;
    const int outer = std::exchange(m_nShowingView, index);
    try {
        view->ShowNode();
    } catch (...) {
        m_nShowingView = outer;
        throw;
    }
    m_nShowingView = outer;
}

void CMainFrame::SetMessageText(const std::string& text)
{
    SetStatusText(wxString::FromUTF8(text), 0);
    // The text is shown before the work it announces starts.
    GetStatusBar()->Update();
}

std::string CMainFrame::GetMessageText() const
{
    return GetStatusBar()->GetStatusText(0).utf8_string();
}

void CMainFrame::StartCourseCheck()
{
    m_heartbeat.Start(CHeartbeatLogic::ReadInterval(Settings().GetIniPath()));
    SyncCourseCheckTimer();
}

void CMainFrame::StopCourseCheck()
{
    m_heartbeat.Stop();
    SyncCourseCheckTimer();
}

void CMainFrame::SyncCourseCheckTimer()
{
    if (!m_heartbeat.ShouldRun())
        m_courseCheckTimer.Stop();
    else if (!m_courseCheckTimer.IsRunning())
        m_courseCheckTimer.StartOnce(m_heartbeat.GetInterval());
}

void CMainFrame::RunCourseCheck()
{
    CCourseSession* course = m_app.GetCourse();
    // A dialog open now may be working on the course's sections: the check waits for the next tick
    // rather than close the course under it.
    if (!course || !course->IsOpen() || m_heartbeat.IsChecking() || !Tamrovel::Ui::COpenDialogs::Get().Dialogs().empty()) {
        SyncCourseCheckTimer();
        return;
    }
    m_heartbeat.BeginCheck();
    SyncCourseCheckTimer();
    const bool accepted = course->CheckPeriodically();
    m_heartbeat.EndCheck(accepted);
    if (accepted) {
        SyncCourseCheckTimer();
        return;
    }
    // The session has told the teacher why; the editor keeps or drops its changes without Cancel.
    CanLeaveRightView(false);
    m_app.CloseCourse();
}

CEditorView* CMainFrame::ShownEditor() const
{
    if (m_nEditorView < 0 || m_nCurView != m_nEditorView)
        return nullptr;
    return &static_cast<CHostedView<CEditorView>*>(GetCurrentView())->Inner();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && !CanLeaveRightView(true)) {
        event.Veto();
        return;
    }
    // A close nobody may refuse (the program ended from outside, as at logout) cannot wait for the
    // teacher's answer: the page's edits are saved as they stand rather than lost.
    if (CEditorView* editor = event.CanVeto() ? nullptr : ShownEditor())
        editor->SaveContent(false, false, false);
    m_app.CloseCourse();
    m_courseCheckTimer.Stop();
    m_lockTimer.Stop();
    m_app.OnMainFrameClosing(this);
    Destroy();
}
