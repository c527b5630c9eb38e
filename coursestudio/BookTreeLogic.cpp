/*
 * Models the course's section tree for a window reached through IBookTreeUi. Items are kept in a
 * flat list: the school, course and teacher rows come first, then sections, each pointing into a
 * parallel list of section records read lazily from the course database. Commands (add, delete,
 * rename, move, drag, import, export, template) ask the window whether the right view may change,
 * change the database, then patch the items and tell the window which items or child lists
 * changed. Items are only marked dead and records only appended, so item numbers and record
 * pointers stay valid until Clear. Fill must run first; it resets everything and opens and shows
 * the teacher row.
 */
#include "coursestudio/BookTreeLogic.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/NodeTransferTask.h"
#include "coursestore/SiteTemplates.h"
#include "coursestore/StorableText.h"
#include "coursestore/VideoNode.h"
#include "coursestudio/AuthoringVariant.h"
#include "coursestudio/TemplateSkinCopy.h"
#include "foundation/Exception.h"
#include "foundation/PageBound.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* kNewNodeTitle = "新建栏目";
constexpr const char* kDatabaseFailure = "数据库操作失败！";
constexpr const char* kPrompt = "提示";
constexpr const char* kWarning = "警告";
constexpr const char* kError = "错误";
constexpr const char* kControlCharacters = "含有制表符、换行符等控制字符";
// The texts of string-table entries 61447 and 61448.
constexpr const char* kAddUnderContent = "该栏目已有内容，添加子栏目后，栏目将显示为目录栏目。您确定继续吗？";
constexpr const char* kCreateOverChildren = "该栏目下已有子栏目，创建栏目文件后，将显示栏目内容。您确定继续吗？";
constexpr const char* kImportOverContent = "该栏目已有内容，导入后其内容将被替换。是否继续？";

// Full-width commas split too, so "甲，乙" and "甲,乙" give the same pieces; trimming and skipping
// empty pieces are left to the caller.
std::vector<std::string> SplitTitles(const std::string& text)
{
    return Tamrovel::SplitString(Tamrovel::ReplaceAll(text, "，", ","), ',');
}

}  // namespace

// The default runs the transfer directly on the calling thread and returns its result.
bool IBookTreeUi::RunTransfer(CNodeTransferTask& task, bool bExport, CNodeFile& node, const std::filesystem::path& folder)
{
    return task.Execute(bExport, node, folder, nullptr);
}

void IBookTreeUi::RunCreateContent(CNodeFile& node, const NodeFileParam& param)
{
    node.CreateContent(param);
}

CBookTreeLogic::CBookTreeLogic(IBookTreeUi& ui) : m_ui(ui) {}

// Counts UTF-16 code units of UTF-8 text. Continuation bytes (10xxxxxx) are skipped, a lead byte
// of 0xF0 or above starts a four-byte sequence and counts two, and any other byte counts one. For
// example, "新建栏目" is 12 bytes and counts 4.
size_t CBookTreeLogic::Utf16Length(std::string_view utf8)
{
    size_t units = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

void CBookTreeLogic::Clear()
{
    m_items.clear();
    m_nodes.clear();
    m_pCourse = nullptr;
    // Records are dropped here too, so any CNodeFile pointer the right view still holds stops
    // being valid.
    m_nSchoolItem = m_nCourseItem = m_nRootItem = m_nShownItem = NoItem;
    m_nBackColor = CSiteTemplates::White;
}

void CBookTreeLogic::Fill(ICourseContext& course)
{
    Clear();
    m_pCourse = &course;
    CAppInfo& settings = course.GetAppInfo();
    m_nBackColor = settings.GetSiteTemplates().GetTreeBackColor(course.GetTemplateName());
    const CourseInfo info = course.GetCourseInfo();
    // The school and course rows have no record, only their fixed text.
    m_nSchoolItem = NewItem(NoItem, NoItem, settings.GetSchoolName());
    m_nCourseItem = NewItem(NoItem, NoItem, info.Name);
    const BookNodeInfo root = course.GetDatabase().GetNode(CBookDatabase::RootId);
    // The teacher row carries the root record but has no parent item, so TextOf shows the
    // teacher's name rather than the record's title.
    m_nRootItem = NewItem(NoItem, AppendRecord(CNodeFile(course, CBookDatabase::RootId, root.Title, root.Type)),
                          info.TeacherName);
    // The window is told that the top rows changed before the teacher row is opened and shown.
    m_ui.OnChildrenChanged(NoItem);
    Open(m_nRootItem);
    Navigate(m_nRootItem);
}

std::vector<int> CBookTreeLogic::GetTopItems() const
{
    // Empty before Fill and after Clear.
    if (m_nSchoolItem == NoItem)
        return {};
    return {m_nSchoolItem, m_nCourseItem, m_nRootItem};
}

int CBookTreeLogic::NewItem(int parent, int node, std::string text)
{
    Item item;
    item.nParent = parent;
    item.nNode = node;
    item.strText = std::move(text);
    m_items.push_back(std::move(item));
    // An item's number is its position in m_items and is never reused; the parent's list gets it
    // at its end, so new items come last.
    const int id = static_cast<int>(m_items.size()) - 1;
    if (parent != NoItem)
        m_items[parent].children.push_back(id);
    return id;
}

int CBookTreeLogic::AppendRecord(CNodeFile node)
{
    return AppendRecord(std::make_unique<CNodeFile>(std::move(node)));
}

int CBookTreeLogic::AppendRecord(std::unique_ptr<CNodeFile> node)
{
    m_nodes.push_back(std::move(node));
    return static_cast<int>(m_nodes.size()) - 1;
}

const std::string& CBookTreeLogic::TextOf(const Item& item) const
{
    // Only items with a parent take their text from their record, so a rename, which swaps the
    // record, shows at once, while the top rows keep their fixed text.
    return item.nParent == NoItem ? item.strText : m_nodes[item.nNode]->GetTitle();
}

bool CBookTreeLogic::IsAlive(int item) const
{
    // Numbers out of range (NoItem among them) and removed items count as dead, so the getters
    // below return empty values for them.
    return item >= 0 && item < static_cast<int>(m_items.size()) && m_items[item].bAlive;
}

int CBookTreeLogic::GetParent(int item) const
{
    return IsAlive(item) ? m_items[item].nParent : NoItem;
}

const std::vector<int>& CBookTreeLogic::GetChildren(int item) const
{
    static const std::vector<int> none;
    return IsAlive(item) ? m_items[item].children : none;
}

const std::string& CBookTreeLogic::GetText(int item) const
{
    static const std::string none;
    return IsAlive(item) ? TextOf(m_items[item]) : none;
}

bool CBookTreeLogic::IsExpanded(int item) const
{
    return IsAlive(item) && m_items[item].bExpanded;
}

CNodeFile* CBookTreeLogic::GetNode(int item) const
{
    if (!IsAlive(item) || m_items[item].nNode == NoItem)
        return nullptr;
    return m_nodes[m_items[item].nNode].get();
}

int CBookTreeLogic::FindItemById(int id) const
{
    // A linear search over all items that finds only sections already loaded; dead items and the
    // school and course rows give no record and are passed over.
    for (int item = 0; item < static_cast<int>(m_items.size()); ++item) {
        const CNodeFile* node = GetNode(item);
        if (node && node->GetId() == id)
            return item;
    }
    return NoItem;
}

int CBookTreeLogic::RevealItemById(int id)
{
    // Returned as is when the item is already in the tree, when there is no course, or when the id
    // is not a section (NoItem if absent).
    if (const int item = FindItemById(id); item != NoItem || !m_pCourse || !CBookDatabase::IsSection(id))
        return item;
    // The chain of parents up to the teacher row, read from the database; a loop or a row
    // outside the teacher's tree (a missing row reads as parent 0) ends the walk.
    CBookDatabase& database = m_pCourse->GetDatabase();
    std::vector<int> chain;
    for (int row = id; row != CBookDatabase::RootId;) {
        if (!CBookDatabase::IsSection(row) || std::find(chain.begin(), chain.end(), row) != chain.end()) {
            return NoItem;
        }
        chain.push_back(row);
        row = database.GetFieldValue(row, "ParentId").ToInt();
    }
    // Walks down from the teacher row, loading each level and its children's children, and steps
    // into the child whose id comes next. For example, id 40 under 12 under the root gives the
    // chain [40, 12], walked as 12 then 40. A level without the child ends with NoItem.
    int item = m_nRootItem;
    for (auto it = chain.rbegin(); it != chain.rend() && item != NoItem; ++it) {
        EnsureLoaded(item);
        PrepareChildItems(item);
        m_ui.OnChildrenChanged(item);
        const std::vector<int>& children = GetChildren(item);
        const auto found = std::find_if(children.begin(), children.end(), [&](int child) {
            const CNodeFile* node = GetNode(child);
            return node && node->GetId() == *it;
        });
        item = found == children.end() ? NoItem : *found;
    }
    return item;
}

bool CBookTreeLogic::IsFixedItem(int item) const
{
    // Dead items count as fixed, so every command guarded by this ignores them.
    return !IsAlive(item) || item == m_nSchoolItem || item == m_nCourseItem;
}

bool CBookTreeLogic::IsFixedOrRootItem(int item) const
{
    return IsFixedItem(item) || item == m_nRootItem;
}

int CBookTreeLogic::GetImage(int item) const
{
    if (item == m_nSchoolItem)
        return ImageSchool;
    if (item == m_nCourseItem)
        return ImageCourse;
    if (item == m_nRootItem)
        return ImageRoot;
    // Below the top rows, a childless item shows a leaf, and one with children shows open or
    // closed by its expanded flag.
    if (!HasChildren(item))
        return ImageLeaf;
    return IsExpanded(item) ? ImageOpen : ImageClosed;
}

void CBookTreeLogic::RemoveItem(int item)
{
    // Children are removed first, depth first. The item stays in m_items marked dead, and its
    // record stays in m_nodes.
    RemoveChildren(item);
    Item& removed = m_items[item];
    removed.bAlive = false;
    if (removed.nParent != NoItem)
        std::erase(m_items[removed.nParent].children, item);
}

void CBookTreeLogic::RemoveChildren(int item)
{
    // This is a copy, because RemoveItem erases from the very list the loop walks.
    const std::vector<int> children = m_items[item].children;
    for (int child : children)
        RemoveItem(child);
}

bool CBookTreeLogic::ReadChildItems(int item, CNodeFileList& children) const
{
    const CNodeFile* node = GetNode(item);
    return node && node->GetChildren(children);
}

void CBookTreeLogic::MakeRoom(size_t count)
{
    // Sections are opened by the thousand: the lists grow at most once for each, and by half
    // again at least, so that opening many small sections in turn does not move them each time.
    const auto makeRoom = [count](auto& list) {
        // For example, with 1000 items at capacity 1000 and 10 to add, room grows to 1500 rather
        // than 1010.
        if (list.capacity() < list.size() + count)
            list.reserve(std::max(list.size() + count, list.capacity() * 3 / 2));
    };
    makeRoom(m_items);
    makeRoom(m_nodes);
}

void CBookTreeLogic::PlaceChildItems(int item, CNodeFileList children)
{
    // Earlier children and their branches are removed first, so a reload replaces them rather than
    // adding to them.
    RemoveChildren(item);
    // Marked loaded even when the read gave no children, so that section is not read again.
    m_items[item].bLoaded = true;
    m_items[item].children.reserve(children.size());
    for (auto& child : children)
        NewItem(item, AppendRecord(std::move(child)), {});
}

void CBookTreeLogic::FillChildItems(int item)
{
    // A read that fails leaves the items as they were.
    CNodeFileList children;
    if (!ReadChildItems(item, children))
        return;
    MakeRoom(children.size());
    PlaceChildItems(item, std::move(children));
}

void CBookTreeLogic::EnsureLoaded(int item)
{
    // A failed read leaves bLoaded false, so the next call tries again.
    if (IsAlive(item) && !m_items[item].bLoaded)
        FillChildItems(item);
}

// Loads the children of each child of item, so each child's image (leaf or folder) is known before
// the window draws it.
void CBookTreeLogic::PrepareChildItems(int item)
{
    if (!m_pCourse)
        return;
    // One transaction for the many reads: SQLite then locks the file once, not once a child.
    CBookDatabase::CBatch reading(m_pCourse->GetDatabase(), CBookDatabase::CBatch::Kind::Read);
    // Every child's rows first, so that the lists grow once for all of them: each growth moves
    // every item into memory the process has not touched yet.
    std::vector<std::pair<int, CNodeFileList>> read;
    size_t count = 0;
    for (int child : GetChildren(item)) {
        CNodeFileList children;
        // Children already loaded and reads that fail are skipped.
        if (m_items[child].bLoaded || !ReadChildItems(child, children))
            continue;
        count += children.size();
        read.emplace_back(child, std::move(children));
    }
    MakeRoom(count);
    for (auto& [child, children] : read)
        PlaceChildItems(child, std::move(children));
    for (int child : GetChildren(item))
        UpdateItemImage(child);
}

void CBookTreeLogic::UpdateItemImage(int item)
{
    // Fixed and teacher rows keep their images. A section left without children is marked
    // collapsed, so it is not drawn open.
    if (IsFixedOrRootItem(item))
        return;
    if (!HasChildren(item))
        m_items[item].bExpanded = false;
    m_ui.OnItemChanged(item);
}

// except lets a rename or a drag skip the item itself. Titles are compared byte for byte, and only
// children already loaded are seen.
bool CBookTreeLogic::HasChildItemText(int parent, std::string_view text, int except) const
{
    for (int child : GetChildren(parent)) {
        if (child != except && TextOf(m_items[child]) == text)
            return true;
    }
    return false;
}

std::string CBookTreeLogic::GetUniqueNodeTitle(int parent) const
{
    std::string title = kNewNodeTitle;
    // The first free title among 新建栏目, 新建栏目2, 新建栏目3 and so on; with 新建栏目 and 新建栏目2 present, the
    // result is 新建栏目3.
    for (int n = 2; HasChildItemText(parent, title); ++n)
        title = kNewNodeTitle + std::to_string(n);
    return title;
}

bool CBookTreeLogic::CanSelect(int item)
{
    return !IsFixedItem(item) && CanLeaveRightView();
}

bool CBookTreeLogic::CanLeaveRightView()
{
    // The window refuses while a view is being shown, whoever asked for the show: a selection or an
    // edit taken then (the user's click, or the window choosing an item in place of a removed one)
    // would show another section under the one being shown.
    return m_ui.CanLeaveRightView();
}

void CBookTreeLogic::OnExpanding(int item)
{
    // Only opening a collapsed item reads anything; collapsing and repeated expand notices do not.
    if (IsAlive(item) && !IsExpanded(item)) {
        EnsureLoaded(item);
        PrepareChildItems(item);
        m_ui.OnChildrenChanged(item);
    }
}

void CBookTreeLogic::Open(int item)
{
    EnsureLoaded(item);
    PrepareChildItems(item);
    m_ui.OnChildrenChanged(item);
    // An item left without children after loading is not expanded.
    if (!HasChildren(item))
        return;
    m_items[item].bExpanded = true;
    m_ui.ExpandItem(item);
    UpdateItemImage(item);
}

void CBookTreeLogic::OnExpanded(int item, bool expanded)
{
    if (!IsAlive(item))
        return;
    // The flag follows what the window did, and the image is refreshed only for items that have
    // children.
    m_items[item].bExpanded = expanded;
    if (HasChildren(item))
        UpdateItemImage(item);
}

CBookTreeLogic::ContextMenu CBookTreeLogic::GetContextMenu(int item) const
{
    ContextMenu menu;
    const CNodeFile* node = GetNode(item);
    // The root-menu flag is set only for the teacher row. Edit-file needs content other than a
    // link, and clear and open-type need any content.
    menu.bRootPopup = item == m_nRootItem;
    const int type = node ? node->GetType() : NodeContentNone;
    menu.bEditFile = type != NodeContentNone && type != NodeContentLink;
    menu.bClearContent = menu.bOpenType = type != NodeContentNone;
    return menu;
}

bool CBookTreeLogic::CanEditNodeFile(int item) const
{
    const CNodeFile* node = IsFixedOrRootItem(item) ? nullptr : GetNode(item);
    return node && (node->GetType() == NodeContentPage || node->GetType() == NodeContentFile);
}

// The one way the tree changes the right pane: the item whose section it shows becomes the tree's
// selection, so that whatever edit came before, both name the same section.
bool CBookTreeLogic::Show(int item, ViewKind kind, PromptKind prompt)
{
    // m_nShownItem and the selection change only when the window accepted the view; a refused show
    // leaves both as they were.
    if (!m_ui.ShowRightView(kind, GetNode(item), prompt))
        return false;
    m_nShownItem = item;
    m_ui.SelectItem(item);
    return true;
}

bool CBookTreeLogic::ShowSelectedNode(int item)
{
    CNodeFile* node = GetNode(item);
    if (IsFixedItem(item) || !node)
        return false;
    EnsureLoaded(item);
    // A leaf shows its own view, except the teacher row, which shows its child list. A section
    // with children and no content shows the list; one with both shows its content and is then
    // opened.
    if (!HasChildren(item))
        return Show(item, item == m_nRootItem ? ViewChildList : node->GetViewKind());
    if (node->GetType() == NodeContentNone)
        return Show(item, ViewChildList);
    if (!Show(item, node->GetViewKind()))
        return false;
    Open(item);
    return true;
}

bool CBookTreeLogic::Navigate(int item)
{
    if (IsFixedItem(item))
        return false;
    // The item shown already needs no question: the window only follows (a moved or renamed item).
    if (item == m_nShownItem) {
        m_ui.SelectItem(item);
        return true;
    }
    // Any other item needs the right view to let go before it is shown.
    return CanLeaveRightView() && ShowSelectedNode(item);
}

void CBookTreeLogic::SelectChildById(int selected, int id)
{
    if (IsFixedItem(selected))
        return;
    // Only the loaded children of selected are searched, so an id not among them does nothing. The
    // parent is opened so the child is visible, and the child is opened only when navigating to it
    // was accepted.
    EnsureLoaded(selected);
    for (int child : GetChildren(selected)) {
        if (GetNode(child)->GetId() != id)
            continue;
        Open(selected);
        if (Navigate(child))
            Open(child);
        return;
    }
}

int CBookTreeLogic::AddChildRow(int parent, const std::string& title)
{
    CNodeFile* parentNode = GetNode(parent);
    if (!parentNode)
        return NoItem;
    try {
        CNodeFile child = parentNode->AddChild(title);
        const int item = NewItem(parent, AppendRecord(std::move(child)), {});
        // A new row has no children, so it is marked loaded and never read from the database. A
        // database error is shown and gives NoItem.
        m_items[item].bLoaded = true;
        return item;
    } catch (const Tamrovel::CException& e) {
        m_ui.ShowMessage(e.what(), kError, Tamrovel::MessageIcon::Error);
        return NoItem;
    }
}

void CBookTreeLogic::AddNode(int selected)
{
    // The new section is selected: the right view is asked before anything is added.
    if (IsFixedOrRootItem(selected) || !CanLeaveRightView())
        return;
    // A sibling: the new section goes under the selected section's parent, at the end of its list.
    const int parent = GetParent(selected);
    const int item = AddChildRow(parent, GetUniqueNodeTitle(parent));
    if (item == NoItem)
        return;
    m_ui.OnChildrenChanged(parent);
    if (Navigate(item))
        m_ui.EditLabel(item);
}

// OK to add children under the item: asked when it has content and no children yet.
bool CBookTreeLogic::ConfirmAddUnder(int item)
{
    // Loaded first, so a section whose children were not read yet is not taken for a childless
    // one.
    EnsureLoaded(item);
    const CNodeFile* node = GetNode(item);
    if (!HasChildren(item) && node && node->GetType() != NodeContentNone)
        return m_ui.AskOkCancel(kAddUnderContent, kPrompt);
    return true;
}

void CBookTreeLogic::AddChildNode(int selected)
{
    if (IsFixedItem(selected) || !CanLeaveRightView() || !ConfirmAddUnder(selected))
        return;
    const int item = AddChildRow(selected, GetUniqueNodeTitle(selected));
    if (item == NoItem)
        return;
    // Opening the parent puts the new child in view before it is navigated to and its label is
    // edited.
    Open(selected);
    if (Navigate(item))
        m_ui.EditLabel(item);
}

bool CBookTreeLogic::AddNodesFromDialog(int parent)
{
    // The dialog starts with a free title; false means it was cancelled.
    std::string text = GetUniqueNodeTitle(parent);
    if (!m_ui.AskNodeTitles(text))
        return false;
    AddNodesFromText(parent, text);
    return true;
}

void CBookTreeLogic::AddNodesFromText(int parent, const std::string& text)
{
    if (!GetNode(parent))
        return;
    // Loaded first, so duplicates are checked against every existing child.
    EnsureLoaded(parent);
    // The sections added so far stand in the tree before a title's warning is shown.
    bool unshown = false;
    for (const std::string& piece : SplitTitles(text)) {
        const std::string title = Tamrovel::Trim(piece);
        if (title.empty())
            continue;
        std::string warning;
        // The checks run in this order and only the first failure is shown. The duplicate check
        // also sees titles added earlier from the same text, so "甲,甲" adds one section and warns
        // once.
        if (Utf16Length(title) > MaxTitleLength)
            warning = "栏目名称最多为" + std::to_string(MaxTitleLength) + "个字符, \"" + title +
                      "\"超出了限制，无法创建。";
        else if (!Tamrovel::FitsCp936(title))
            warning = "栏目名称\"" + title + "\"含有无法保存的字符，无法创建。";
        else if (Tamrovel::HoldsControlCharacters(title))
            warning = "栏目名称\"" + Tamrovel::ControlCharactersAsBlanks(title) + "\"" + kControlCharacters +
                      "，无法创建。";
        else if (HasChildItemText(parent, title))
            warning = "父栏目下已有名为\"" + title + "\"的栏目存在。";
        if (warning.empty()) {
            // The order keeps AddChildRow called even when unshown is already true.
            unshown = AddChildRow(parent, title) != NoItem || unshown;
            continue;
        }
        // Before a warning, the rows added since the last warning are opened into view once, and
        // the flag is reset.
        if (std::exchange(unshown, false))
            Open(parent);
        m_ui.ShowMessage(warning, kWarning, Tamrovel::MessageIcon::Warning);
    }
    // The last Open shows any rows still unshown; the parent's own image is then refreshed.
    Open(parent);
    UpdateItemImage(parent);
}

void CBookTreeLogic::AddNodes(int selected)
{
    if (IsFixedOrRootItem(selected) || !CanLeaveRightView())
        return;
    const int parent = GetParent(selected);
    // Navigates to the parent's last child, which is the newest one whenever any section was
    // added.
    if (AddNodesFromDialog(parent) && HasChildren(parent))
        Navigate(GetChildren(parent).back());
}

void CBookTreeLogic::AddChildNodes(int selected)
{
    if (IsFixedItem(selected) || !CanLeaveRightView() || !ConfirmAddUnder(selected))
        return;
    // The parent is shown as a child list instead of one new child being selected.
    if (AddNodesFromDialog(selected) && HasChildren(selected))
        Show(selected, ViewChildList);
}

std::vector<std::string> CBookTreeLogic::ListDescendants(const CNodeFile& node)
{
    // Depth first: each child's title comes before those of its own children. The reads go to the
    // database through the records, not to the tree's items.
    std::vector<std::string> titles;
    CNodeFileList children;
    node.GetChildren(children);
    for (const auto& child : children) {
        titles.push_back(child->GetTitle());
        for (std::string& title : ListDescendants(*child))
            titles.push_back(std::move(title));
    }
    return titles;
}

int CBookTreeLogic::NextSelectionAfterRemoving(int item) const
{
    const int parent = GetParent(item);
    const std::vector<int>& siblings = GetChildren(parent);
    const auto at = std::find(siblings.begin(), siblings.end(), item);
    // Prefers the next sibling, then the previous one, then the parent. Removing b from [a, b, c]
    // gives c, removing c gives b, and removing an only child gives the parent.
    if (at != siblings.end() && at + 1 != siblings.end())
        return *(at + 1);
    if (at != siblings.begin() && at != siblings.end())
        return *(at - 1);
    return parent;
}

void CBookTreeLogic::DeleteNode(int selected)
{
    // The editor may show this section: its page is saved or dropped before the section goes.
    if (IsFixedOrRootItem(selected) || !CanLeaveRightView())
        return;
    CNodeFile* node = GetNode(selected);
    // Loaded before the check, so children not read yet still count.
    EnsureLoaded(selected);
    // Only sections with children or content ask for the branch confirmation; every deletion then
    // asks the final OK.
    if (HasChildren(selected) || node->GetType() != NodeContentNone) {
        if (!m_ui.ConfirmDelete(*node, ListDescendants(*node)))
            return;
    }
    if (!m_ui.AskOkCancel("删除栏目将不可恢复，您确认删除吗？", kPrompt))
        return;
    const int parent = GetParent(selected);
    if (!node->Delete()) {
        // What was deleted before the failure stays deleted: the branch shows what is left.
        FillChildItems(selected);
        PrepareChildItems(selected);
        m_ui.OnChildrenChanged(selected);
        UpdateItemImage(selected);
        m_ui.ShowMessage(kDatabaseFailure, kError, Tamrovel::MessageIcon::Error);
        return;
    }
    // The next selection is chosen while the item is still in its parent's list.
    const int next = NextSelectionAfterRemoving(selected);
    RemoveItem(selected);
    m_ui.OnChildrenChanged(parent);
    UpdateItemImage(parent);
    Navigate(next);
}

void CBookTreeLogic::EditNodeTitle(int selected)
{
    if (!IsFixedOrRootItem(selected))
        m_ui.EditLabel(selected);
}

void CBookTreeLogic::RenameItem(int item, const std::string& title)
{
    CNodeFile* node = GetNode(item);
    // An empty or unchanged title is ignored without a message. The checks below stop at the first
    // failure, before the database is touched; unlike AddNodesFromText, the duplicate check comes
    // first here.
    if (IsFixedOrRootItem(item) || !node || title.empty() || title == TextOf(m_items[item]))
        return;
    if (HasChildItemText(GetParent(item), title, item)) {
        m_ui.ShowMessage("对不起，父栏目下已有同名栏目存在！", kWarning, Tamrovel::MessageIcon::Warning);
        return;
    }
    if (Utf16Length(title) > MaxTitleLength) {
        m_ui.ShowMessage("对不起，栏目名称最大为" + std::to_string(MaxTitleLength) + "个字符！", kWarning,
                         Tamrovel::MessageIcon::Warning);
        return;
    }
    if (!Tamrovel::FitsCp936(title)) {
        m_ui.ShowMessage("对不起，栏目名称\"" + title + "\"含有无法保存的字符！", kWarning,
                         Tamrovel::MessageIcon::Warning);
        return;
    }
    if (Tamrovel::HoldsControlCharacters(title)) {
        m_ui.ShowMessage("对不起，栏目名称\"" + Tamrovel::ControlCharactersAsBlanks(title) + "\"" + kControlCharacters +
                             "！",
                         kWarning, Tamrovel::MessageIcon::Warning);
        return;
    }
    if (!node->GetDatabase().SetTitle(node->GetId(), title)) {
        m_ui.ShowMessage("数据库操作失败！可能是父栏目下有同名栏目存在！", kError, Tamrovel::MessageIcon::Error);
        return;
    }
    // A new record: the right view may still hold the old one, which stays valid until Clear.
    m_items[item].nNode = AppendRecord(CNodeFile(node->GetCourse(), node->GetId(), title, node->GetType()));
    m_ui.OnItemChanged(item);
}

void CBookTreeLogic::EditNodeFile(int selected)
{
    CNodeFile* node = GetNode(selected);
    if (IsFixedItem(selected) || !node)
        return;
    // A page or file reached out of the course or through a link is neither read nor written.
    if (const std::string why = node->ContentRefusal();
        !why.empty() && (node->GetType() == NodeContentPage || node->GetType() == NodeContentFile)) {
        // Only page and file sections are refused here; sections of other kinds pass and then do
        // nothing below.
        m_ui.ShowMessage(why + "，无法编辑。", kError, Tamrovel::MessageIcon::Error);
        return;
    }
    // Nothing is edited unless the right view let go of what it shows.
    if (node->GetType() == NodeContentPage) {
        // A page beyond the bound is never read, so the editor would hold nothing a save could
        // keep: it is not opened at all, and the page stays as it is.
        if (const std::optional<std::uint64_t> bytes = Tamrovel::OversizedPage(node->GetContentPath())) {
            m_ui.ShowMessage(Tamrovel::PageTooLargeText(node->GetContentPath(), *bytes) + "，无法编辑。", kError,
                             Tamrovel::MessageIcon::Error);
            return;
        }
        // The course is marked changed only once the editor view is actually shown.
        if (Show(selected, ViewEditor))
            m_ui.MarkCourseChanged();
    } else if (node->GetType() == NodeContentFile) {
        // The prompt view is shown before the outside program starts; a refusal stops before
        // anything is marked or started.
        if (!Show(selected, ViewPrompt, PromptOutsideEditor))
            return;
        m_ui.MarkCourseChanged();
        // A failure to start the outside program is shown, but the course stays marked changed.
        try {
            node->EditWithOutsideProgram();
        } catch (const Tamrovel::CException& e) {
            m_ui.ShowMessage(e.what(), kError, Tamrovel::MessageIcon::Error);
        }
    }
}

void CBookTreeLogic::ClearNodeContent(int selected)
{
    CNodeFile* node = GetNode(selected);
    if (IsFixedItem(selected) || !node || !CanLeaveRightView())
        return;
    if (!m_ui.AskOkCancel("清空栏目内容后，栏目现有内容将无法恢复，您确定继续吗？", kPrompt))
        return;
    // A failed clear is shown, and the section is still shown again in whatever state the database
    // left it.
    if (!node->ClearContent())
        m_ui.ShowMessage(kDatabaseFailure, kError, Tamrovel::MessageIcon::Error);
    EnsureLoaded(selected);
    // With children the section shows its list, otherwise its own view.
    Show(selected, HasChildren(selected) ? ViewChildList : node->GetViewKind());
}

void CBookTreeLogic::ChangeOpenType(int selected)
{
    CNodeFile* node = GetNode(selected);
    // The section is shown again the new way: the right view is asked before the dialog.
    if (IsFixedOrRootItem(selected) || !node || !CanLeaveRightView())
        return;
    CBookDatabase& database = node->GetDatabase();
    // The dialog starts from the stored open type and edits it in place. A failed store is shown,
    // and the section is shown again either way.
    int openType = database.GetOpenType(node->GetId());
    if (!m_ui.AskOpenType(openType))
        return;
    if (!database.SetOpenType(node->GetId(), openType))
        m_ui.ShowMessage(kDatabaseFailure, kError, Tamrovel::MessageIcon::Error);
    ShowSelectedNode(selected);
}

void CBookTreeLogic::CreateNodeFile(int selected, int createType)
{
    CNodeFile* node = GetNode(selected);
    // The new content replaces what the right view may be showing or editing.
    if (IsFixedItem(selected) || !node || !CanLeaveRightView())
        return;
    // Loaded first, so the children question is asked even when the children were not read yet.
    EnsureLoaded(selected);
    // An empty section asks only when it has children; one with content always asks before it is
    // overwritten.
    if (node->GetType() == NodeContentNone) {
        if (HasChildren(selected) && !m_ui.AskOkCancel(kCreateOverChildren, kPrompt))
            return;
    } else if (!m_ui.AskOkCancel("该栏目已有内容，再次创建将覆盖已有内容，您要继续吗？", kPrompt)) {
        return;
    }
    NodeFileParam param;
    std::string hint;
    const auto& suggest = CAuthoringVariant::Current().SuggestCreateType;
    // A negative createType lets the variant propose a type from the title. When it does, the
    // suggested wizard runs with the hint; otherwise the plain wizard gets createType as given.
    if (createType < 0 && suggest && suggest(node->GetTitle(), createType, hint)) {
        if (!m_ui.RunSuggestedCreateWizard(createType, hint, param))
            return;
    } else if (!m_ui.RunCreateWizard(createType, param)) {
        return;
    }
    param.media = m_media();
    try {
        m_ui.RunCreateContent(*node, param);
    } catch (const CNothingRecordedException& notice) {
        m_ui.ShowMessage(notice.what(), kPrompt, Tamrovel::MessageIcon::Information);
        return;
    } catch (const Tamrovel::CException& e) {
        m_ui.ShowMessage(e.what(), kError, Tamrovel::MessageIcon::Error);
        return;
    }
    // Blank pages and Office documents go straight to editing. A folder-tree import reloads the
    // section's children and shows the list when any came in. Every other type, and a folder tree
    // that brought no children, shows the section's own view.
    switch (param.nCreateType) {
    case CreateBlankPage:
    case CreateOfficeDocument:
        EditNodeFile(selected);
        return;
    case CreateFromFolderTree:
        FillChildItems(selected);
        Open(selected);
        UpdateItemImage(selected);
        if (HasChildren(selected)) {
            Show(selected, ViewChildList);
            return;
        }
        break;
    default:
        break;
    }
    Show(selected, node->GetViewKind());
}

void CBookTreeLogic::Move(int item, int step)
{
    CNodeFile* node = GetNode(item);
    if (IsFixedOrRootItem(item) || !node)
        return;
    const int parent = GetParent(item);
    std::vector<int>& siblings = m_items[parent].children;
    // The item's position among its loaded siblings. A step of -1 at position 0 gives -1, and a
    // step of 1 at the last position gives size; both are refused before the database is touched.
    const auto at = std::find(siblings.begin(), siblings.end(), item) - siblings.begin();
    const auto to = at + step;
    if (to < 0) {
        m_ui.ShowMessage("该栏目为第一个栏目，无法上移!", kPrompt, Tamrovel::MessageIcon::Information);
        return;
    }
    if (to >= static_cast<long>(siblings.size())) {
        m_ui.ShowMessage("该栏目为最后一个栏目，无法下移!", kPrompt, Tamrovel::MessageIcon::Information);
        return;
    }
    CBookDatabase& database = node->GetDatabase();
    if (!(step < 0 ? database.MoveUp(node->GetId()) : database.MoveDown(node->GetId()))) {
        m_ui.ShowMessage("数据库操作失败!", kError, Tamrovel::MessageIcon::Error);
        return;
    }
    // The items are swapped only after the database moved the row, so both keep the same order.
    std::swap(siblings[at], siblings[to]);
    m_ui.OnChildrenChanged(parent);
    Navigate(item);
}

void CBookTreeLogic::MoveNodeUp(int selected)
{
    Move(selected, -1);
}

void CBookTreeLogic::MoveNodeDown(int selected)
{
    Move(selected, 1);
}

bool CBookTreeLogic::IsInBranch(int item, int ancestor) const
{
    // Walks up the parents; an item counts as in its own branch.
    for (int at = item; at != NoItem; at = GetParent(at)) {
        if (at == ancestor)
            return true;
    }
    return false;
}

bool CBookTreeLogic::CanDropOn(int dragged, int target) const
{
    if (!IsAlive(dragged) || !IsAlive(target) || !CanDragBegin(dragged) || IsFixedItem(target))
        return false;
    // Refuses a drop on the item itself or its descendants, which would make a loop, and on its
    // current parent, where nothing would change.
    return !IsInBranch(target, dragged) && GetParent(dragged) != target;
}

bool CBookTreeLogic::DropOn(int dragged, int target)
{
    if (!CanDropOn(dragged, target))
        return false;
    CNodeFile* node = GetNode(dragged);
    CNodeFile* targetNode = GetNode(target);
    if (!node || !targetNode)
        return false;
    // The target's children are read first, so the title check sees them all and the moved
    // section is not read in twice.
    EnsureLoaded(target);
    // Compared by the shown text, with the dragged item itself excluded.
    if (HasChildItemText(target, GetText(dragged), dragged)) {
        m_ui.ShowMessage("父栏目下已有同名栏目存在！", kWarning, Tamrovel::MessageIcon::Warning);
        return false;
    }
    // As in ConfirmAddUnder, a childless target with content asks first; the target was loaded
    // above, so its children are known.
    if (!HasChildren(target) && targetNode->GetType() != NodeContentNone && !m_ui.AskOkCancel(kAddUnderContent, kPrompt))
        return false;
    // The moved section is selected: the right view is asked before anything moves.
    if (dragged != m_nShownItem && !CanLeaveRightView())
        return false;
    if (!node->GetDatabase().MoveTo(node->GetId(), targetNode->GetId())) {
        m_ui.ShowMessage("数据库操作失败!", kError, Tamrovel::MessageIcon::Error);
        return false;
    }
    // The dragged item keeps its branch and becomes the target's first child. Both parents' images
    // are refreshed, since either may have gained or lost all its children.
    const int oldParent = GetParent(dragged);
    std::erase(m_items[oldParent].children, dragged);
    m_items[dragged].nParent = target;
    std::vector<int>& children = m_items[target].children;
    children.insert(children.begin(), dragged);
    UpdateItemImage(oldParent);
    m_ui.OnChildrenChanged(oldParent);
    m_ui.OnChildrenChanged(target);
    UpdateItemImage(target);
    Navigate(dragged);
    return true;
}

void CBookTreeLogic::ExportImportNode(int selected, bool bExport)
{
    CNodeFile* node = GetNode(selected);
    if (IsFixedItem(selected) || !node)
        return;
    std::filesystem::path folder;
    // A cancelled dialog or an empty folder ends here without a message.
    if (!m_ui.ChooseTransferFolder(bExport, node->GetTitle(), folder) || folder.empty())
        return;
    std::error_code error;
    if (bExport) {
        // The export goes only into a folder of its own, made here and removed again on failure.
        if (std::filesystem::exists(folder, error) || !std::filesystem::create_directories(folder, error)) {
            m_ui.ShowMessage(Tamrovel::FormatText("无法创建文件夹%s", folder.string().c_str()), kError,
                             Tamrovel::MessageIcon::Error);
            return;
        }
    } else if (!std::filesystem::is_directory(folder, error)) {
        // An import folder that is missing, or is not a folder, ends without a message.
        return;
    } else if (node->GetType() != NodeContentNone && !m_ui.AskYesNo(kImportOverContent, kPrompt)) {
        return;
    } else if (!CanLeaveRightView()) {
        // The editor lets go of the page first: saved later, it would undo the import's page.
        return;
    }
    CNodeTransferTask task;
    // Titles are matched only for an import onto the teacher row, and only when the variant asks
    // for it.
    task.SetIntoTeacherNode(!bExport && selected == m_nRootItem && CAuthoringVariant::Current().ImportIntoTeacherByTitle);
    const bool done = m_ui.RunTransfer(task, bExport, *node, folder);
    if (bExport) {
        if (!done) {
            // Only the folder made above is removed, with whatever the failed export wrote into
            // it.
            std::filesystem::remove_all(folder, error);
            return;
        }
        // An export that left items out has told its end with them.
        if (!task.GetSkipped().empty())
            return;
        m_ui.ShowMessage(Tamrovel::FormatText("\"%s\"及其所有子栏目已成功导出至%s", node->GetTitle().c_str(),
                                              folder.string().c_str()),
                         kPrompt, Tamrovel::MessageIcon::Information);
        return;
    }
    // An import that left lines out or was cancelled has still stored the others: the tree and
    // the right view show what is stored, the section's new kind among it. One rolled back (a full
    // disk) has stored nothing, though the section's record took the new kind on the way.
    if (const BookNodeInfo row = node->GetDatabase().GetNode(node->GetId());
        row.Id == node->GetId() && row.Type != node->GetType())
        m_items[selected].nNode = AppendRecord(CNodeFile(node->GetCourse(), node->GetId(), node->GetTitle(), row.Type));
    // Above, the record is replaced only when the row still reads back with its own id and a new
    // kind. Then the children are read again, replacing the old branch, and their children are
    // loaded for the images before the section is shown again.
    FillChildItems(selected);
    PrepareChildItems(selected);
    UpdateItemImage(selected);
    m_ui.OnChildrenChanged(selected);
    ShowSelectedNode(selected);
}

void CBookTreeLogic::SetTemplate(const std::string& chosen, const std::function<bool(const std::string&)>& storeName)
{
    // Nothing happens without a course, that is before Fill or after Clear.
    if (!m_pCourse)
        return;
    // A copy of the settings' template list, used both for the change and for the new background
    // colour.
    const CSiteTemplates templates = m_pCourse->GetAppInfo().GetSiteTemplates();
    const auto& changeTemplate = CAuthoringVariant::Current().ChangeTemplate;
    const fs::path nodeResource = m_pCourse->GetNodeResourceFolder();
    const TemplateChange change = changeTemplate ? changeTemplate(m_pCourse->GetTemplateName(), chosen, templates,
                                                                  nodeResource, storeName)
                                                 : ChangeCourseTemplate(m_pCourse->GetTemplateName(), chosen, templates,
                                                                        nodeResource, storeName);
    // The tree's background follows the new template only when the change is Done. The message
    // icon is information for Done, warning for Refused and error for any other result.
    if (change.result == TemplateChange::Done)
        m_nBackColor = templates.GetTreeBackColor(chosen);
    if (!change.message.empty())
        m_ui.ShowMessage(change.message, change.caption,
                         change.result == TemplateChange::Done      ? Tamrovel::MessageIcon::Information
                         : change.result == TemplateChange::Refused ? Tamrovel::MessageIcon::Warning
                                                                    : Tamrovel::MessageIcon::Error);
}
