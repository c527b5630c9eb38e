#pragma once
// CourseStudio's one frame: menu, tool bar with texts, status bar and the splitter with the course
// tree on the left and the right pane that shows one view at a time. It keeps the course-check
// heartbeat while a course is open and holds the ports of Port.txt.
//
// The left pane, the course tree, is made in CreateTreePane only. The section commands of the menus
// and the tool bar carry the tree's own ids and go to its handlers; the template and compose commands go to the tree's event
// handler, and one it does not handle is disabled unless it needs only an open course. FillTree and
// ClearTree are the tree's two calls from the application.
//
// The frame is the host of the tree and of every right-pane view (ITreeViewHost, IViewHost): it
// hands itself to each as it makes it, and they ask no more of it than that interface.

#include "coursestudio/HeartbeatLogic.h"
#include "coursestudio/PromptViewText.h"
#include "coursestudio/windows/BookSplitterWnd.h"
#include "coursestudio/windows/FrameOwner.h"
#include "coursestudio/windows/TreeViewHost.h"
#include "uikit/CommandId.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

class CAppInfo;
class CBookShowView;
class CBookTreeView;
class CCourseSession;
class CEditorView;
class CNodeFile;
class wxMenu;
class wxMenuItem;

namespace Tamrovel {
class PortHolder;
}

class CMainFrame : public wxFrame, public ITreeViewHost {
public:
    // Command ids are the program's numbers through the one mapping to wx ids. The section commands
    // of menu 128 and the tool bar are the tree's (CBookTreeView::CommandId): the frame hands them to
    // the tree.
    enum {
        ID_NEW_COURSE = Tamrovel::Ui::WxCommandId(32777),
        ID_OPEN_COURSE = Tamrovel::Ui::WxCommandId(32778),
        ID_CHANGE_PASSWORD = Tamrovel::Ui::WxCommandId(32852),
        ID_OPTIONS = Tamrovel::Ui::WxCommandId(32853),
        ID_SERVER_SETTINGS = Tamrovel::Ui::WxCommandId(32854),
        // The framework's About is wx's own. Its Exit is not: GTK would give wx's stock exit item
        // the key Ctrl+Q, which the program's keys do not have.
        ID_APP_ABOUT = wxID_ABOUT,
        ID_APP_EXIT = Tamrovel::Ui::WxCommandId(57665),
        ID_RECENT_PLACEHOLDER = Tamrovel::Ui::WxCommandId(32938),
        ID_SET_TEMPLATE = Tamrovel::Ui::WxCommandId(32921),
        ID_DOWNLOAD_TEMPLATE = Tamrovel::Ui::WxCommandId(32935),
        ID_COMPOSE_HTML = Tamrovel::Ui::WxCommandId(32928),
        ID_COMPOSE_CLASSROOM = Tamrovel::Ui::WxCommandId(32929),
        ID_PREVIEW_TEMPLATE = Tamrovel::Ui::WxCommandId(32873),
        ID_COMPOSE = Tamrovel::Ui::WxCommandId(32855),
        ID_SAVE = Tamrovel::Ui::WxCommandId(32825),
        ID_NEXT_PANE = Tamrovel::Ui::WxCommandId(57680),
        ID_PREV_PANE = Tamrovel::Ui::WxCommandId(57681),
        ID_VIEW_TOOLBAR = Tamrovel::Ui::WxCommandId(59392),
        ID_VIEW_STATUS_BAR = Tamrovel::Ui::WxCommandId(59393),
        // Menu 301, the kinds of content a section can be given.
        ID_CREATE_INTERNAL = Tamrovel::Ui::WxCommandId(32874),
        ID_CREATE_OUTSIDE_EDITOR = Tamrovel::Ui::WxCommandId(32875),
        ID_CREATE_FILE = Tamrovel::Ui::WxCommandId(32876),
        ID_CREATE_LINK = Tamrovel::Ui::WxCommandId(32877),
        ID_CREATE_SITE_LINK = Tamrovel::Ui::WxCommandId(32917),
        ID_CREATE_VIDEO = Tamrovel::Ui::WxCommandId(32878),
        ID_CREATE_AUTHOR = Tamrovel::Ui::WxCommandId(32879),
        ID_CREATE_SITE = Tamrovel::Ui::WxCommandId(32880),
        ID_CREATE_FOLDER = Tamrovel::Ui::WxCommandId(32881),
    };
    // The heartbeat's timer.
    enum { IDT_COURSE_CHECK = 101 };
    static constexpr int InitialTreeWidth = 200;

    explicit CMainFrame(IFrameOwner& app);
    ~CMainFrame() override;

    IFrameOwner& App() const { return m_app; }
    CAppInfo& Settings() const;

    // Shows the view of that kind for the node (the prompt view with its prompt) unless the view
    // shown now refuses to be left. False when nothing changed.
    bool ShowRightView(ViewKind kind, CNodeFile* node = nullptr, PromptKind prompt = PromptNone) override;
    // The same for the view at an index AddView returned.
    bool ShowViewAt(int index, CNodeFile* node = nullptr, PromptKind prompt = PromptNone);
    bool CanLeaveRightView(bool bCanCancel);
    // The same, and false while a view is being shown: the one refusal of a second switch.
    bool CanLeaveRightView() override;
    // Shows the empty view whatever the view shown now says (a course is closing): it is asked
    // without Cancel when it refuses.
    void LeaveToEmptyView();
    // The index of the view of that kind, made now when it is first asked for.
    int GetViewIndex(ViewKind kind);
    // The view shown now (null before the first ShowRightView).
    CBookShowView* GetCurrentView() const;
    CBookSplitterWnd& Splitter() { return *m_pSplitter; }
    // Adds a right-pane view of class V, hidden; returns its index.
    template <class V>
    int AddView()
    {
        return m_pSplitter->AddView(new V(m_pSplitter->RightPane(), *this));
    }

    // Pane 0 of the status bar.
    void SetMessageText(const std::string& text);
    std::string GetMessageText() const;

    // The left pane.
    CBookTreeView* GetBookTreeView() const { return m_pTreeView; }
    void FillTree();
    void ClearTree();

    // The course-check heartbeat: started when a course opened, stopped when it closed.
    void StartCourseCheck();
    void StopCourseCheck();
    bool IsCourseCheckRunning() const { return m_courseCheckTimer.IsRunning(); }
    // A question or a child program holds the heartbeat now (IViewHost::CCourseCheckPause).
    bool IsCourseCheckPaused() const { return m_heartbeat.IsPaused(); }
    // One course check now, as the timer does it.
    void RunCourseCheck();

    // Runs a menu command as if chosen.
    void RunCommand(int id) override;

    // The rest of what the tree and the views ask (IViewHost).
    void MarkCourseChanged() override;
    bool ChooseInSiteLink(wxWindow* parent, std::string& link) override;
    MediaSupport Media() const override;
    void SelectChildSection(int id) override;
    std::filesystem::path SysDataFolder() const override;
    wxWindow* OwnerWindow() override { return this; }

    wxMenu* RecentMenu() const { return m_pRecentMenu; }
    wxMenuItem* RecentMenuItem() const { return m_pRecentItem; }

    // For a variant's own menus and tool bar: the recent-course pop-up and its item, the image
    // at an index of a tool-bar picture strip (squares of ToolButtonSize), and the button texts.
    static constexpr int ToolButtonSize = 32;
    void SetRecentMenu(wxMenu* menu, wxMenuItem* item);
    static wxBitmap ToolImage(const wxImage& strip, int index);
    // Gives the tool bar's buttons their texts and lays the frame out again.
    void SetToolBarTexts(bool withText);
    // Runs a command on the open course, the heartbeat held meanwhile.
    void RunCourseCommand(const std::function<void(CCourseSession&)>& command);

protected:
    void PauseCourseCheck() override;
    void ResumeCourseCheck() override;

private:
    // Made at the screen's work area, asked of the display once: each asking waits for the X server.
    CMainFrame(IFrameOwner& app, const wxRect& workArea);
    void CreateMenus();
    void CreateToolBar128();
    void CreateStatusBar4();
    // Every menu item and tool-bar button of the variant's menus and tool bar gets its command's
    // status-bar prompt.
    void GiveCommandPrompts();
    // The same for the buttons of every tool bar in the window that carry no prompt of their own;
    // a disabled button gives its prompt too.
    void GiveToolPrompts(wxWindow& window);
    void OnCreateClient();
    // Makes the view of that kind unless it is made; its index, -1 for a view this program lacks.
    int MakeView(ViewKind kind);
    // Makes the left pane in the splitter; the course tree comes in here.
    wxWindow* CreateTreePane(wxWindow* parent);
    void BindCommands();
    void BindProgramCommands();
    void BindSiteCommands();
    void BindSectionCommands();
    void BindWindowCommands();
    void UpdateTreeCommand(wxUpdateUIEvent& event);
    void OnComposeButton();
    void OnClose(wxCloseEvent& event);
    // The editor when it is the view shown, else null.
    CEditorView* ShownEditor() const;
    void UpdateLockIndicators();
    // Shows the view at the index without asking the one shown now.
    void ShowViewNow(int index, CNodeFile* node, PromptKind prompt);
    void SyncCourseCheckTimer();

    IFrameOwner& m_app;

    int m_nContentView = -1;
    int m_nEditorView = -1;
    int m_nChildListView = -1;
    int m_nToolBtnView = -1;
    int m_nVideoView = -1;
    int m_nNothingView = -1;
    int m_nPromptView = -1;
    int m_nEmptyView = -1;
    int m_nCurView = -1;
    // The view whose show is under way (it waits for its page with events flowing); -1 for none.
    int m_nShowingView = -1;
    int m_nTreeWidth = InitialTreeWidth;
    bool m_bHasPortHolder = false;
    std::unique_ptr<Tamrovel::PortHolder> m_pPortHolder;

    CBookSplitterWnd* m_pSplitter = nullptr;
    CBookTreeView* m_pTreeView = nullptr;
    wxMenu* m_pRecentMenu = nullptr;
    wxMenuItem* m_pRecentItem = nullptr;
    CHeartbeatLogic m_heartbeat;
    wxTimer m_courseCheckTimer;
    wxTimer m_lockTimer;
    bool m_lockStates[3] = {false, false, false};
};
