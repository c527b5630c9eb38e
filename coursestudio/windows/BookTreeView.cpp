/*
 * Shows the course tree in a wx tree control that mirrors CBookTreeLogic. The logic owns the items
 * as integer numbers, and the view keeps m_items from each number to its tree item, while each
 * tree item carries a CItemData that holds the number. User events and menu commands go to the
 * logic for the selected item. The logic answers through the nested CUi, which opens dialogs, runs
 * jobs and calls SyncChildren, UpdateItem or SelectFromLogic. The counter m_nSyncing is raised
 * while the view changes the tree itself, so selection and expanding events are not taken as the
 * user's. The view also runs the outside composer with input disabled.
 */
#include "coursestudio/windows/BookTreeView.h"

#include "coursestudio/windows/ConfirmDeleteDlg.h"
#include "coursestudio/windows/CreateNodeFileWizard.h"
#include "coursestudio/windows/NodeTitleDlg.h"
#include "coursestudio/windows/OpenTypeDlg.h"
#include "coursestudio/windows/StudioPictures.h"
#include "coursestudio/windows/StudioVariantWindows.h"
#include "uikit/WxText.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseSession.h"
#include "coursestore/NodeTransferTask.h"
#include "coursestudio/ComposeCommand.h"
#include "coursestudio/TemplateSkinCopy.h"
#include "foundation/FolderOps.h"
#include "promptkit/ShowStatusDlg.h"
#include "promptkit/SelectFolderDlg.h"
#include "promptkit/ThreadStatusDlg.h"
#include "uikit/UiWait.h"
#include "uikit/MessageBox.h"

#include <wx/utils.h>
#include <wx/menu.h>

#include <algorithm>

using Tamrovel::Ui::U8;

namespace {

// The payload of each tree item: the logic's item number, which lets GetLogicItem map a tree item
// back without searching m_items.
class CItemData : public wxTreeItemData {
public:
    explicit CItemData(int item) : m_nItem(item) {}
    int Item() const { return m_nItem; }

private:
    int m_nItem;
};

}  // namespace

// The logic's questions answered with the program's windows, its changes mirrored in the tree.
class CBookTreeView::CUi : public IBookTreeUi {
public:
    // Holds references to the view and its host. The view owns this object through m_pUi, so both
    // references outlive it.
    CUi(CBookTreeView& view, ITreeViewHost& host) : m_view(view), m_host(host) {}

    void OnChildrenChanged(int item) override { m_view.SyncChildren(item); }
    void OnItemChanged(int item) override { m_view.UpdateItem(item); }
    void SelectItem(int item) override { m_view.SelectFromLogic(item); }
    void EditLabel(int item) override
    {
        // Items the window does not show yet have no tree item, and the request is then ignored.
        if (const wxTreeItemId id = m_view.GetTreeItem(item); id.IsOk())
            m_view.wxTreeCtrl::EditLabel(id);
    }
    void ExpandItem(int item) override
    {
        // An item with no children in the window is left alone. The raised counter keeps
        // OnItemExpanding from sending this back to the logic as the user's expansion.
        // OnItemExpanded still records the new state.
        if (const wxTreeItemId id = m_view.GetTreeItem(item); id.IsOk() && m_view.wxTreeCtrl::ItemHasChildren(id)) {
            ++m_view.m_nSyncing;
            m_view.Expand(id);
            --m_view.m_nSyncing;
        }
    }
    bool AskOkCancel(const std::string& text, const std::string& caption) override
    {
        // Only the OK answer gives true. Any other way of leaving the box counts as Cancel.
        return Tamrovel::Ui::ShowMessage(Owner(), {text, caption, Tamrovel::MessageIcon::Question},
                                         Tamrovel::MessageButtons::OkCancel) == Tamrovel::MessageAnswer::Ok;
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override
    {
        return Tamrovel::Ui::ShowMessage(Owner(), {text, caption, Tamrovel::MessageIcon::Question},
                                         Tamrovel::MessageButtons::YesNo) == Tamrovel::MessageAnswer::Yes;
    }
    void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon) override
    {
        Tamrovel::Ui::ShowMessage(Owner(), {text, caption, icon});
    }
    bool AskNodeTitles(std::string& text) override
    {
        // The dialog starts from the given text, and text is overwritten only when the user
        // confirms with OK.
        CNodeTitleDlg dialog(Owner());
        dialog.m_strTitle = text;
        if (dialog.ShowModal() != wxID_OK)
            return false;
        text = dialog.m_strTitle;
        return true;
    }
    bool ConfirmDelete(const CNodeFile& node, const std::vector<std::string>& descendants) override
    {
        CConfirmDeleteDlg dialog(Owner(), node, descendants);
        return dialog.ShowModal() == wxID_OK;
    }
    bool AskOpenType(int& openType) override
    {
        COpenTypeDlg dialog(Owner());
        dialog.m_nOpenType = openType;
        if (dialog.ShowModal() != wxID_OK)
            return false;
        openType = dialog.m_nOpenType;
        return true;
    }
    bool RunCreateWizard(int presetType, NodeFileParam& param) override
    {
        return RunSuggestedCreateWizard(presetType, std::string(), param);
    }
    bool RunSuggestedCreateWizard(int presetType, const std::string& hint, NodeFileParam& param) override
    {
        // The wizard's in-site link chooser is forwarded to the host. param is filled only when
        // the wizard ends with Finish; any other end returns false.
        CCreateNodeFileWizard wizard("创建栏目文件向导", Owner(), 0);
        wizard.SetPresetType(presetType, hint);
        wizard.SetInSiteLinkChooser(
            [this](wxWindow* parent, std::string& link) { return m_host.ChooseInSiteLink(parent, link); });
        if (wizard.DoModal() != Tamrovel::Dialog::MFC::ID_WIZFINISH)
            return false;
        param = wizard.GetNodeFileParam();
        return true;
    }
    bool ShowRightView(ViewKind kind, CNodeFile* node, PromptKind prompt) override
    {
        return m_host.ShowRightView(kind, node, prompt);
    }
    bool CanLeaveRightView() override { return m_host.CanLeaveRightView(); }
    void MarkCourseChanged() override { m_host.MarkCourseChanged(); }
    bool ChooseTransferFolder(bool bExport, const std::string& proposedName, std::filesystem::path& folder) override
    {
        // folder is set only on OK. The dialog's first argument is the negation of bExport, so it
        // differs between import and export.
        Tamrovel::Dialog::MFC::CSelectFolderDlg dialog(!bExport, proposedName.c_str(), Owner());
        if (dialog.DoModal() != Tamrovel::Dialog::MFC::IDOK)
            return false;
        folder = dialog.GetPath();
        return true;
    }
    bool RunTransfer(CNodeTransferTask& task, bool bExport, CNodeFile& node, const std::filesystem::path& folder) override
    {
        Tamrovel::Dialog::MFC::CThreadStatusDlg status(Owner());
        status.SetTitle(bExport ? "导出栏目" : "导入目录");
        // The status box lives only as long as this call, and the task's own result is passed
        // back.
        return task.Execute(bExport, node, folder, &status);
    }
    void RunCreateContent(CNodeFile& node, const NodeFileParam& param) override
    {
        // A folder import and an Office conversion run as jobs: the box shows only while one runs,
        // and a folder import's questions come to this thread meanwhile.
        Tamrovel::Dialog::MFC::CThreadStatusDlg status(Owner());
        // The title depends on whether the content comes from a folder tree or from another kind
        // of creation.
        status.SetTitle(param.nCreateType == CreateFromFolderTree ? "导入目录" : "创建栏目文件");
        node.CreateContent(param, &status);
    }

private:
    // Dialogs are parented to the top-level window that holds the tree, not to the tree control.
    wxWindow* Owner() const { return wxGetTopLevelParent(&m_view); }

    CBookTreeView& m_view;
    ITreeViewHost& m_host;
};

// The logic's top items hang under a hidden root, and labels may be edited in place. m_logic is
// handed *m_pUi, so m_pUi must be built before it. The image list holds 18 by 18 pictures with a
// mask and starts with room for 6.
CBookTreeView::CBookTreeView(wxWindow* parent, ITreeViewHost& host)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE),
      m_host(host),
      m_pUi(std::make_unique<CUi>(*this, host)),
      m_logic(*m_pUi),
      m_imlTree(18, 18, true, 6)
{
    SetBackgroundColour(wxColour(244, 250, 255));
    // This order gives the indices 0 to 5, and the image numbers from m_logic.GetImage select
    // among them.
    for (TreePicture picture : {TreePicture::School, TreePicture::Course, TreePicture::Teacher,
                                TreePicture::ClosedBranch, TreePicture::OpenBranch, TreePicture::Section})
        m_imlTree.Add(LoadTreePicture(picture));
    // SetImageList does not pass ownership. The list stays the view's member, which is why the
    // destructor detaches it.
    SetImageList(&m_imlTree);
    // The one hidden root: the top-level children are placed under it, and GetLogicItem maps it to
    // NoItem.
    m_hiddenRoot = AddRoot(wxString());

    Bind(wxEVT_TREE_SEL_CHANGING, &CBookTreeView::OnSelChanging, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &CBookTreeView::OnSelChanged, this);
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CBookTreeView::OnItemExpanding, this);
    Bind(wxEVT_TREE_ITEM_EXPANDED, &CBookTreeView::OnItemExpanded, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &CBookTreeView::OnItemCollapsed, this);
    Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CBookTreeView::OnBeginLabelEdit, this);
    Bind(wxEVT_TREE_END_LABEL_EDIT, &CBookTreeView::OnEndLabelEdit, this);
    Bind(wxEVT_TREE_KEY_DOWN, &CBookTreeView::OnKeyDown, this);
    Bind(wxEVT_TREE_ITEM_MENU, &CBookTreeView::OnItemMenu, this);
    Bind(wxEVT_LEFT_DCLICK, &CBookTreeView::OnDoubleClick, this);
    Bind(wxEVT_TREE_BEGIN_DRAG, &CBookTreeView::OnBeginDrag, this);
    Bind(wxEVT_TREE_END_DRAG, &CBookTreeView::OnEndDrag, this);

    // Each command may arrive under two ids, its main command id and its context-menu id, and both
    // run the same method.
    const std::pair<int, void (CBookTreeView::*)()> commands[] = {
        {ID_ADD_NODE, &CBookTreeView::OnAddNode},
        {ID_MENU_ADD, &CBookTreeView::OnAddNode},
        {ID_ADD_CHILD_NODE, &CBookTreeView::OnAddChildNode},
        {ID_MENU_ADD_CHILD, &CBookTreeView::OnAddChildNode},
        {ID_ADD_NODES, &CBookTreeView::AddNodes},
        {ID_ADD_CHILD_NODES, &CBookTreeView::AddChildNodes},
        {ID_DELETE_NODE, &CBookTreeView::DeleteNode},
        {ID_MENU_DELETE, &CBookTreeView::DeleteNode},
        {ID_EDIT_NODE_TITLE, &CBookTreeView::EditNodeTitle},
        {ID_MENU_EDIT_TITLE, &CBookTreeView::EditNodeTitle},
        {ID_EDIT_NODE_FILE, &CBookTreeView::EditNodeFile},
        {ID_MENU_EDIT_FILE, &CBookTreeView::EditNodeFile},
        {ID_CLEAR_CONTENT, &CBookTreeView::ClearNodeContent},
        {ID_MENU_CLEAR_CONTENT, &CBookTreeView::ClearNodeContent},
        {ID_MENU_OPEN_TYPE, &CBookTreeView::ChangeOpenType},
        {ID_MOVE_UP, &CBookTreeView::MoveNodeUp},
        {ID_MENU_MOVE_UP, &CBookTreeView::MoveNodeUp},
        {ID_MOVE_DOWN, &CBookTreeView::MoveNodeDown},
        {ID_MENU_MOVE_DOWN, &CBookTreeView::MoveNodeDown},
        {ID_MENU_EXPORT, &CBookTreeView::ExportNode},
        {ID_MENU_IMPORT, &CBookTreeView::ImportNode},
    };
    for (const auto& [id, method] : commands)
        Bind(
            wxEVT_MENU, [this, method = method](wxCommandEvent&) { (this->*method)(); }, id);
    // Both "create file" ids start the creation with -1 as the create type.
    for (int id : {int(ID_CREATE_NODE_FILE), int(ID_MENU_CREATE_FILE)})
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { CreateNodeFile(-1); }, id);
}

// The counter is raised and never lowered, so events from the deletion do not reach the logic
// while the view is torn down.
CBookTreeView::~CBookTreeView()
{
    // The items go before the logic's records they stand for, the image list before its owner.
    ++m_nSyncing;
    DeleteAllItems();
    SetImageList(nullptr);
}

// Clear runs first, so old items and mappings are gone before the logic fills itself from the new
// course. The background colour is then read again from the logic.
void CBookTreeView::Fill(ICourseContext& course)
{
    Clear();
    m_logic.Fill(course);
    // The logic's colour is passed through wxColour's unsigned-long constructor, so it must be in
    // the packed form that constructor reads.
    SetBackgroundColour(wxColour(static_cast<unsigned long>(m_logic.GetBackColor())));
    SetFocus();
    Refresh();
}

void CBookTreeView::Clear()
{
    // Deleting items can move the selection, and the raised counter keeps those events from
    // reaching the logic.
    ++m_nSyncing;
    if (m_hiddenRoot.IsOk())
        DeleteChildren(m_hiddenRoot);
    // The map is emptied before the logic clears, so no item number is left pointing at a deleted
    // tree item.
    m_items.clear();
    m_boldItem = wxTreeItemId();
    --m_nSyncing;
    m_logic.Clear();
}

// Numbers the window does not show, NoItem included, give an invalid id.
wxTreeItemId CBookTreeView::GetTreeItem(int item) const
{
    const auto found = m_items.find(item);
    return found == m_items.end() ? wxTreeItemId() : found->second;
}

int CBookTreeView::GetLogicItem(const wxTreeItemId& id) const
{
    // Both the hidden root and invalid ids map to NoItem, which is also the result for items
    // without a payload.
    if (!id.IsOk() || id == m_hiddenRoot)
        return CBookTreeLogic::NoItem;
    const auto* data = static_cast<const CItemData*>(GetItemData(id));
    return data ? data->Item() : CBookTreeLogic::NoItem;
}

int CBookTreeView::Selected() const
{
    return GetLogicItem(GetSelection());
}

// Works depth first and removes the mappings of every descendant, but not of id itself. If the
// bold item lies among them, the bold mark is dropped.
void CBookTreeView::ForgetBranch(const wxTreeItemId& id)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(id, cookie); child.IsOk(); child = GetNextChild(id, cookie)) {
        ForgetBranch(child);
        m_items.erase(GetLogicItem(child));
        if (child == m_boldItem)
            m_boldItem = wxTreeItemId();
    }
}

// Inserts the item at position under parent, with the logic's text and picture for both normal and
// selected states. It records the mapping, then adds the children recursively in the logic's
// order. The branch is expanded only when the logic says it is expanded and children exist.
void CBookTreeView::InsertBranch(const wxTreeItemId& parent, size_t position, int item)
{
    const int image = m_logic.GetImage(item);
    const wxTreeItemId id = InsertItem(parent, position, U8(m_logic.GetText(item)), image, image, new CItemData(item));
    m_items[item] = id;
    size_t childPosition = 0;
    for (int child : m_logic.GetChildren(item))
        InsertBranch(id, childPosition++, child);
    if (m_logic.IsExpanded(item) && wxTreeCtrl::ItemHasChildren(id))
        Expand(id);
}

// Mappings are forgotten before Delete, because once the tree item is gone its payload can no
// longer be read.
void CBookTreeView::RemoveBranch(const wxTreeItemId& id)
{
    ForgetBranch(id);
    m_items.erase(GetLogicItem(id));
    if (id == m_boldItem)
        m_boldItem = wxTreeItemId();
    Delete(id);
}

// Makes the window's children of the item those of the logic: items the logic dropped go, new
// ones are inserted in their place, a moved one is made again at its new place, and the others
// stay as they are (with their own children brought up to date).
void CBookTreeView::SyncChildren(int item)
{
    // NoItem means the top level, under the hidden root. An item the window does not show is
    // skipped.
    const wxTreeItemId parent = item == CBookTreeLogic::NoItem ? m_hiddenRoot : GetTreeItem(item);
    if (!parent.IsOk())
        return;
    const std::vector<int> wanted = item == CBookTreeLogic::NoItem ? m_logic.GetTopItems() : m_logic.GetChildren(item);
    // The selection is remembered as a logic number, because removing and reinserting items can
    // change which tree item is selected. It is restored below.
    const int selected = Selected();
    ++m_nSyncing;
    std::vector<wxTreeItemId> shown;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
        shown.push_back(child);
    // First pass: every shown child the logic no longer lists is removed along with its branch.
    std::erase_if(shown, [&](const wxTreeItemId& child) {
        if (std::find(wanted.begin(), wanted.end(), GetLogicItem(child)) != wanted.end())
            return false;
        RemoveBranch(child);
        return true;
    });
    // Second pass, in the logic's order. Example: shown A,B,C and wanted B,A,C. At position 0, A
    // is not B, so B's tree item is removed and B is inserted at 0, giving B,A,C. A and C then
    // match and are only updated and recursed into.
    for (size_t position = 0; position < wanted.size(); ++position) {
        const int child = wanted[position];
        if (position < shown.size() && GetLogicItem(shown[position]) == child) {
            UpdateItem(child);
            SyncChildren(child);
            continue;
        }
        // A child shown at another place is found by its current tree item, removed with its
        // branch, and rebuilt from the logic.
        if (const auto moved = std::find(shown.begin(), shown.end(), GetTreeItem(child)); moved != shown.end()) {
            RemoveBranch(*moved);
            shown.erase(moved);
        }
        InsertBranch(parent, position, child);
        // Keeps shown in step with the window's positions. The min keeps the insertion inside the
        // vector.
        shown.insert(shown.begin() + static_cast<long>(std::min(position, shown.size())), GetTreeItem(child));
    }
    // The parent's own text and picture are refreshed as well.
    if (item != CBookTreeLogic::NoItem)
        UpdateItem(item);
    // If the formerly selected item still exists, it is selected again and keeps the bold mark.
    if (const wxTreeItemId id = GetTreeItem(selected); id.IsOk()) {
        if (GetSelection() != id)
            wxTreeCtrl::SelectItem(id);
        MarkBold(id);
    }
    --m_nSyncing;
}

// At most one item is bold at a time. Passing the current one, or an invalid id, only clears the
// mark or leaves it as it was.
void CBookTreeView::MarkBold(const wxTreeItemId& id)
{
    if (m_boldItem == id)
        return;
    if (m_boldItem.IsOk())
        SetItemBold(m_boldItem, false);
    m_boldItem = id;
    if (m_boldItem.IsOk())
        SetItemBold(m_boldItem, true);
}

// Only what differs from the logic is set, and the picture is set for both the normal and the
// selected state.
void CBookTreeView::UpdateItem(int item)
{
    const wxTreeItemId id = GetTreeItem(item);
    if (!id.IsOk())
        return;
    const wxString text = U8(m_logic.GetText(item));
    if (GetItemText(id) != text)
        SetItemText(id, text);
    const int image = m_logic.GetImage(item);
    if (GetItemImage(id) != image) {
        SetItemImage(id, image, wxTreeItemIcon_Normal);
        SetItemImage(id, image, wxTreeItemIcon_Selected);
    }
}

// The item is scrolled into view first, and the bold mark moves to it even when it was already
// selected.
void CBookTreeView::SelectFromLogic(int item)
{
    const wxTreeItemId id = GetTreeItem(item);
    if (!id.IsOk())
        return;
    EnsureVisible(id);
    // The logic's own choice, made once the right view shows the item: no events of the user's.
    ++m_nSyncing;
    if (GetSelection() != id)
        wxTreeCtrl::SelectItem(id);
    --m_nSyncing;
    MarkBold(id);
}

void CBookTreeView::OnSelChanging(wxTreeEvent& event)
{
    // Changes the view makes itself are never vetoed.
    if (m_nSyncing)
        return;
    // The logic may refuse to leave the current item, for instance when the right view must not
    // switch away.
    if (!m_logic.CanSelect(GetLogicItem(event.GetItem())))
        event.Veto();
}

void CBookTreeView::OnSelChanged(wxTreeEvent& event)
{
    if (m_nSyncing)
        return;
    // The view agreed while the selection was changing; should it refuse after all, the selection
    // goes back to the item the right view still shows.
    if (m_logic.ShowSelectedNode(GetLogicItem(event.GetItem())))
        MarkBold(event.GetItem());
    else
        SelectFromLogic(m_logic.GetShownItem());
}

void CBookTreeView::OnItemExpanding(wxTreeEvent& event)
{
    // Only expansions by the user are reported. OnItemExpanded below records the expanded state in
    // both cases.
    if (!m_nSyncing)
        m_logic.OnExpanding(GetLogicItem(event.GetItem()));
}

void CBookTreeView::OnItemExpanded(wxTreeEvent& event)
{
    // Reported even while syncing, so the logic's expanded flags follow the window whatever caused
    // the change.
    m_logic.OnExpanded(GetLogicItem(event.GetItem()), true);
}

void CBookTreeView::OnItemCollapsed(wxTreeEvent& event)
{
    m_logic.OnExpanded(GetLogicItem(event.GetItem()), false);
}

void CBookTreeView::OnBeginLabelEdit(wxTreeEvent& event)
{
    // The logic decides which items may be renamed in place.
    if (!m_logic.CanEditLabel(GetLogicItem(event.GetItem())))
        event.Veto();
}

void CBookTreeView::OnEndLabelEdit(wxTreeEvent& event)
{
    // The text is the logic's to store: the window never takes the edited label itself.
    event.Veto();
    // A cancelled edit changes nothing.
    if (event.IsEditCancelled())
        return;
    const int item = GetLogicItem(event.GetItem());
    // The label is taken as UTF-8 now, because the event is gone once the handler returns; the
    // item and title are copied into the deferred call for the same reason.
    const std::string title = event.GetLabel().utf8_string();
    // After the editor has closed, so that a message box does not meet a half-closed editor.
    CallAfter([this, item, title] {
        // The logic stores the title first and then navigates to the renamed item.
        m_logic.RenameItem(item, title);
        m_logic.Navigate(item);
    });
}

void CBookTreeView::OnKeyDown(wxTreeEvent& event)
{
    // The current variant may take the key first, and true means it handled it.
    if (CStudioVariantWindows::Current().OnTreeKeyDown(*this, event.GetKeyCode()))
        return;
    // Delete deletes the selected item; every other key goes on to the control's own handling.
    if (event.GetKeyCode() == WXK_DELETE)
        DeleteNode();
    else
        event.Skip();
}

void CBookTreeView::SetTemplate(const std::string& chosen, const std::function<bool(const std::string&)>& storeName)
{
    // The logic keeps the chosen template and the storeName callback. The colour is then read
    // again, since the template may have changed it.
    m_logic.SetTemplate(chosen, storeName);
    SetBackgroundColour(wxColour(static_cast<unsigned long>(m_logic.GetBackColor())));
    Refresh();
}

bool CBookTreeView::VerifyCourseForCompose(CCourseSession& session)
{
    // A status box is shown while the session checks the course, and it is destroyed before the
    // result is returned.
    Tamrovel::Dialog::MFC::CShowStatusDlg status;
    status.Initialize(wxGetTopLevelParent(this), 0xC8D0D4);
    status.ShowStatus("正在验证课程...");
    const bool verified = session.CheckCourseInfo(264, -1, -1, -1.0, true);
    status.DestroyWindow();
    return verified;
}

void CBookTreeView::ComposeHtml(CCourseSession& session)
{
    Compose(session, true);
}

void CBookTreeView::ComposeClassroom(CCourseSession& session)
{
    Compose(session, false);
}

void CBookTreeView::Compose(CCourseSession& session, bool html)
{
    // The composer arguments come from the program folder, the project path and the format. The
    // course check is handed over as a callback that captures session by reference; it lives only
    // as long as this call.
    RunOutsideProgram(
        CComposeCommand::MakeComposerArgv(session.GetAppInfo().GetAppFolder(), session.GetProjectPath(),
                                          html ? CComposeCommand::Format::Html : CComposeCommand::Format::Classroom),
        [&] { return VerifyCourseForCompose(session); });
}

CComposeCommand::Result CBookTreeView::RunOutsideProgram(const std::vector<std::string>& argv,
                                                         const std::function<bool()>& verify)
{
    CComposeCommand::Result result;
    {
        // Only paint and layout events pass while the program runs.
        const wxWindowDisabler noInput;
        // The disabler's scope ends before the error box below, so the box can take input again.
        result = CComposeCommand::Run(argv, verify, Tamrovel::Ui::DispatchPaintEvents);
    }
    // Only a failed start is reported here. Every other result is returned to the caller to
    // handle.
    if (result == CComposeCommand::Result::StartFailed)
        Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this),
                                  {CComposeCommand::StartFailedText(argv), "错误", Tamrovel::MessageIcon::Error});
    return result;
}

void CBookTreeView::ExportNode()
{
    // true exports the selected item, and ImportNode passes false to import into it.
    m_logic.ExportImportNode(Selected(), true);
}

void CBookTreeView::ImportNode()
{
    m_logic.ExportImportNode(Selected(), false);
}

void CBookTreeView::OnBeginDrag(wxTreeEvent& event)
{
    const int item = GetLogicItem(event.GetItem());
    // A tree drag starts only when it is allowed. Without the logic's consent the event is left
    // unallowed and no drag begins.
    if (!m_logic.CanDragBegin(item))
        return;
    m_nDragItem = item;
    event.Allow();
}

void CBookTreeView::OnEndDrag(wxTreeEvent& event)
{
    // The drag item is reset before the drop, so a refused drop leaves nothing behind. A drop
    // outside any item gives NoItem as the target.
    const int dragged = m_nDragItem;
    m_nDragItem = CBookTreeLogic::NoItem;
    DropItem(dragged, GetLogicItem(event.GetItem()));
}

bool CBookTreeView::DropItem(int dragged, int target)
{
    // DropOn runs only when CanDropOn has agreed.
    return m_logic.CanDropOn(dragged, target) && m_logic.DropOn(dragged, target);
}

void CBookTreeView::OnItemMenu(wxTreeEvent& event)
{
    ShowContextMenu(event.GetItem());
}

void CBookTreeView::ShowContextMenu(const wxTreeItemId& id)
{
    const int item = GetLogicItem(id);
    // Fixed items have no menu.
    if (m_logic.IsFixedItem(item))
        return;
    // The menu's commands act on the selection, so the clicked item is selected first. If that is
    // refused (vetoed, or rolled back by the logic), no menu is shown.
    if (GetSelection() != id) {
        wxTreeCtrl::SelectItem(id);
        if (GetSelection() != id)
            return;
    }
    // The current variant may show its own menu instead, and true means it did.
    if (CStudioVariantWindows::Current().ShowTreeMenu(*this, item))
        return;
    const CBookTreeLogic::ContextMenu state = m_logic.GetContextMenu(item);
    wxMenu menu;
    // The root item gets only add-child, export and import.
    if (state.bRootPopup) {
        menu.Append(ID_MENU_ADD_CHILD, U8("添加子栏目(&C)"));
        menu.Append(ID_MENU_EXPORT, U8("导出(&X)"));
        menu.Append(ID_MENU_IMPORT, U8("导入(&I)"));
    } else {
        menu.Append(ID_MENU_ADD, U8("添加栏目(&N)"));
        menu.Append(ID_MENU_ADD_CHILD, U8("添加子栏目(&R)"));
        menu.Append(ID_MENU_DELETE, U8("删除栏目(&D)"));
        menu.Append(ID_MENU_EDIT_TITLE, U8("编辑栏目标题(&T)"));
        menu.AppendSeparator();
        menu.Append(ID_MENU_CREATE_FILE, U8("创建栏目文件(&C)..."));
        menu.Append(ID_MENU_EDIT_FILE, U8("编辑栏目文件(&E)"))->Enable(state.bEditFile);
        menu.Append(ID_MENU_CLEAR_CONTENT, U8("清空栏目内容(&P)"))->Enable(state.bClearContent);
        menu.Append(ID_MENU_OPEN_TYPE, U8("修改打开方式(&O)..."))->Enable(state.bOpenType);
        menu.AppendSeparator();
        menu.Append(ID_MENU_MOVE_UP, U8("上移(&U)"));
        menu.Append(ID_MENU_MOVE_DOWN, U8("下移(&W)"));
        menu.AppendSeparator();
        menu.Append(ID_MENU_EXPORT, U8("导出(&X)"));
        menu.Append(ID_MENU_IMPORT, U8("导入(&I)"));
    }
    // A chosen entry arrives as a wxEVT_MENU with its id and runs the handler bound in the
    // constructor.
    PopupMenu(&menu);
}

void CBookTreeView::OnDoubleClick(wxMouseEvent& event)
{
    // A double click shows the selected item again unless it is fixed. Skip lets the control go on
    // with its own double-click handling.
    if (!m_logic.IsFixedItem(Selected()))
        m_logic.ShowSelectedNode(Selected());
    event.Skip();
}

CNodeFile* CBookTreeView::GetSelectedNode() const
{
    // Fixed items stand for no node, so they give nullptr.
    return m_logic.IsFixedItem(Selected()) ? nullptr : m_logic.GetNode(Selected());
}

void CBookTreeView::SelectChildById(int id)
{
    // Like the commands below, this passes the current selection to the logic, which decides what
    // to do with it.
    m_logic.SelectChildById(Selected(), id);
}

void CBookTreeView::ShowSelectedNode()
{
    m_logic.ShowSelectedNode(Selected());
}

void CBookTreeView::OnAddNode()
{
    // Each command hands the selected logic item to the method of the same name in CBookTreeLogic.
    m_logic.AddNode(Selected());
}

void CBookTreeView::OnAddChildNode()
{
    m_logic.AddChildNode(Selected());
}

void CBookTreeView::AddNodes()
{
    m_logic.AddNodes(Selected());
}

void CBookTreeView::AddChildNodes()
{
    m_logic.AddChildNodes(Selected());
}

void CBookTreeView::DeleteNode()
{
    m_logic.DeleteNode(Selected());
}

void CBookTreeView::EditNodeTitle()
{
    m_logic.EditNodeTitle(Selected());
}

void CBookTreeView::EditNodeFile()
{
    m_logic.EditNodeFile(Selected());
}

void CBookTreeView::ClearNodeContent()
{
    m_logic.ClearNodeContent(Selected());
}

void CBookTreeView::CreateNodeFile(int createType)
{
    m_logic.CreateNodeFile(Selected(), createType);
}

void CBookTreeView::ChangeOpenType()
{
    m_logic.ChangeOpenType(Selected());
}

void CBookTreeView::MoveNodeUp()
{
    m_logic.MoveNodeUp(Selected());
}

void CBookTreeView::MoveNodeDown()
{
    m_logic.MoveNodeDown(Selected());
}

bool CBookTreeView::CanAddNode() const
{
    // Adding a sibling is refused for the root item as well as for fixed items. Adding a child
    // below is refused only for fixed ones.
    return !m_logic.IsFixedOrRootItem(Selected());
}

bool CBookTreeView::CanAddChildNode() const
{
    return !m_logic.IsFixedItem(Selected());
}

bool CBookTreeView::CanEditNodeFile() const
{
    // The logic alone decides whether the selected item's file can be edited.
    return m_logic.CanEditNodeFile(Selected());
}
