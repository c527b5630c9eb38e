#pragma once
// The course tree, the left pane of the main frame: school, course and teacher, and the sections
// below the teacher, loaded one level ahead of what is opened. The window mirrors
// CBookTreeLogic's items; the logic makes every change, and the window answers its questions
// with message boxes, the section dialogs and the new-section-file wizard.
//
// The frame's 编辑 menu and tool bar call the public commands; each works on the selection.

#include "coursestudio/BookTreeLogic.h"
#include "coursestudio/ComposeCommand.h"
#include "coursestudio/windows/TreeViewHost.h"
#include "uikit/CommandId.h"

#include <wx/treectrl.h>

#include <memory>
#include <unordered_map>

class CCourseSession;
class ICourseContext;

class CBookTreeView : public wxTreeCtrl {
public:
    // Commands of the context menu and the frame (wx ids).
    enum CommandId : int {
        ID_ADD_NODE = Tamrovel::Ui::WxCommandId(32772),            // tool bar "添加栏目"
        ID_ADD_CHILD_NODE = Tamrovel::Ui::WxCommandId(32773),      // tool bar "添加子栏目"
        ID_DELETE_NODE = Tamrovel::Ui::WxCommandId(32774),         // frame: 删除栏目
        ID_EDIT_NODE_TITLE = Tamrovel::Ui::WxCommandId(32775),     // frame and F2: 编辑栏目标题
        ID_CREATE_NODE_FILE = Tamrovel::Ui::WxCommandId(32814),    // frame: 创建栏目文件
        ID_EDIT_NODE_FILE = Tamrovel::Ui::WxCommandId(32815),      // frame: 编辑栏目文件
        ID_MOVE_UP = Tamrovel::Ui::WxCommandId(32816),             // frame: 上移
        ID_MOVE_DOWN = Tamrovel::Ui::WxCommandId(32817),           // frame: 下移
        ID_ADD_NODES = Tamrovel::Ui::WxCommandId(32869),           // frame: 添加栏目 (title dialog)
        ID_ADD_CHILD_NODES = Tamrovel::Ui::WxCommandId(32870),     // frame: 添加子栏目 (title dialog)
        ID_CLEAR_CONTENT = Tamrovel::Ui::WxCommandId(32919),       // frame: 清空栏目内容
        ID_MENU_ADD_CHILD = Tamrovel::Ui::WxCommandId(32909),      // context menu: 添加子栏目
        ID_MENU_ADD = Tamrovel::Ui::WxCommandId(32910),            // 添加栏目
        ID_MENU_DELETE = Tamrovel::Ui::WxCommandId(32911),         // 删除栏目
        ID_MENU_EDIT_TITLE = Tamrovel::Ui::WxCommandId(32912),     // 编辑栏目标题
        ID_MENU_CREATE_FILE = Tamrovel::Ui::WxCommandId(32913),    // 创建栏目文件...
        ID_MENU_EDIT_FILE = Tamrovel::Ui::WxCommandId(32914),      // 编辑栏目文件
        ID_MENU_MOVE_UP = Tamrovel::Ui::WxCommandId(32915),        // 上移
        ID_MENU_MOVE_DOWN = Tamrovel::Ui::WxCommandId(32916),      // 下移
        ID_MENU_CLEAR_CONTENT = Tamrovel::Ui::WxCommandId(32918),  // 清空栏目内容
        ID_MENU_EXPORT = Tamrovel::Ui::WxCommandId(32932),         // 导出 (context menu and frame)
        ID_MENU_IMPORT = Tamrovel::Ui::WxCommandId(32933),         // 导入 (context menu and frame)
        ID_MENU_OPEN_TYPE = Tamrovel::Ui::WxCommandId(32934),      // 修改打开方式...
    };

    CBookTreeView(wxWindow* parent, ITreeViewHost& host);
    ~CBookTreeView() override;

    // Builds the tree of the open course (after CCourseSession::Open) and shows the root's view.
    void Fill(ICourseContext& course);
    // Empties the tree (before the course is closed); records given to the right view die here.
    void Clear();

    // The record of the selection; null for none or a fixed item.
    CNodeFile* GetSelectedNode() const;
    // Child list: under the selection, selects the child with that Book Id.
    void SelectChildById(int id);
    // Shows the right view of the selection again.
    void ShowSelectedNode();

    // Commands on the selection.
    void OnAddNode();
    void OnAddChildNode();
    void AddNodes();
    void AddChildNodes();
    void DeleteNode();
    void EditNodeTitle();
    void EditNodeFile();
    void ClearNodeContent();
    // createType: NodeCreateType, -1 lets the wizard's first page choose.
    void CreateNodeFile(int createType);
    void ChangeOpenType();
    void MoveNodeUp();
    void MoveNodeDown();
    // 设置模板 (32921) once CSetTemplateDlg chose a name: the frame passes the chosen name and
    // [&](const std::string& name) { return session.SetTemplateName(name); }.
    void SetTemplate(const std::string& chosen, const std::function<bool(const std::string&)>& storeName);
    // The File menu's 合成HTML格式 (32928) and 合成翠岭课堂格式 (32929): the course check, then
    // SiteComposer started for the session's project and waited for (the windows keep painting
    // and take no input; the frame stops its heartbeat around the call). A failed start is shown.
    void ComposeHtml(CCourseSession& session);
    void ComposeClassroom(CCourseSession& session);
    // The check before composing, under the status box "正在验证课程...".
    bool VerifyCourseForCompose(CCourseSession& session);
    // Runs the outside program, the windows painted but taking no input; reports a failed start.
    // verify runs first (none: no check); the result tells how it went.
    CComposeCommand::Result RunOutsideProgram(const std::vector<std::string>& argv, const std::function<bool()>& verify);
    // 导出 and 导入 of the selection (frame 32932 and 32933, or the context menu).
    void ExportNode();
    void ImportNode();
    // Enabling of the tool bar's 32772 and 32773.
    bool CanAddNode() const;
    bool CanAddChildNode() const;
    // Enabling of 32815 and 32919: a section whose content is a page or an outside-editor file.
    bool CanEditNodeFile() const;

    // Drops a dragged item on the target as the tree's drag end does; false when refused.
    bool DropItem(int dragged, int target);

    CBookTreeLogic& GetLogic() { return m_logic; }
    // The window item of a logic item (invalid when it is not shown).
    wxTreeItemId GetTreeItem(int item) const;
    int GetLogicItem(const wxTreeItemId& id) const;

private:
    class CUi;

    void Compose(CCourseSession& session, bool html);
    void SyncChildren(int item);
    void InsertBranch(const wxTreeItemId& parent, size_t position, int item);
    void RemoveBranch(const wxTreeItemId& id);
    void ForgetBranch(const wxTreeItemId& id);
    void UpdateItem(int item);
    void SelectFromLogic(int item);
    void MarkBold(const wxTreeItemId& id);
    int Selected() const;
    void ShowContextMenu(const wxTreeItemId& id);

    void OnSelChanging(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemExpanding(wxTreeEvent& event);
    void OnItemExpanded(wxTreeEvent& event);
    void OnItemCollapsed(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    void OnItemMenu(wxTreeEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnBeginDrag(wxTreeEvent& event);
    void OnEndDrag(wxTreeEvent& event);

    ITreeViewHost& m_host;
    std::unique_ptr<CUi> m_pUi;
    CBookTreeLogic m_logic;
    wxImageList m_imlTree;
    std::unordered_map<int, wxTreeItemId> m_items;
    wxTreeItemId m_hiddenRoot;
    wxTreeItemId m_boldItem;
    // The item being dragged.
    int m_nDragItem = CBookTreeLogic::NoItem;
    // Set while the window follows the logic: its own selection and expansion events are not
    // the user's.
    int m_nSyncing = 0;
};
