#pragma once
// The course tree of CourseStudio without its window: the three fixed items (school, course,
// teacher), the teacher item standing for Book row 3, and the sections below it, loaded one level
// ahead of what is expanded. Every structure edit (add, rename, delete, move, content, open type)
// is made here through CNodeFile and the course database; the window mirrors the items and
// answers the questions through IBookTreeUi.
//
// Items and node records are numbered from 0 and never reused while the course is open, so a
// window may keep an item's number as its data. The school and course items carry no record.

#include "coursestore/NodeFile.h"
#include "coursestore/NodeFileParam.h"
#include "coursestudio/PromptViewText.h"
#include "foundation/Message.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CNodeTransferTask;
class ICourseContext;

// What the tree asks of its window and of the main frame. Item numbers are CBookTreeLogic's.
class IBookTreeUi {
public:
    virtual ~IBookTreeUi() = default;

    // The children of the item were added, removed, reordered or read anew: the window shows the
    // item's loaded children (and theirs) in order.
    virtual void OnChildrenChanged(int item) = 0;
    // The item's text or image changed.
    virtual void OnItemChanged(int item) = 0;
    // Select the item and make it the bold one. The right view shows its section already: the
    // window shows nothing for this selection.
    virtual void SelectItem(int item) = 0;
    // Start editing the item's text in place.
    virtual void EditLabel(int item) = 0;
    // Open the item (its children were loaded).
    virtual void ExpandItem(int item) = 0;

    // A question with OK and Cancel (question icon); true for OK.
    virtual bool AskOkCancel(const std::string& text, const std::string& caption) = 0;
    // A question with Yes and No (question icon); true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption, Tamrovel::MessageIcon icon) = 0;
    // The section-title dialog preset with text; false for Cancel.
    virtual bool AskNodeTitles(std::string& text) = 0;
    // The confirm-delete dialog listing the sections below the node; true for OK.
    virtual bool ConfirmDelete(const CNodeFile& node, const std::vector<std::string>& descendants) = 0;
    // The open-type dialog preset with openType; false for Cancel.
    virtual bool AskOpenType(int& openType) = 0;
    // The new-section-file wizard preset with the create type (-1: its first page chooses); true
    // when it ended with Finish, the parameters filled.
    virtual bool RunCreateWizard(int presetType, NodeFileParam& param) = 0;
    // The same with the type the program proposes and the hint shown in front of its tip.
    virtual bool RunSuggestedCreateWizard(int presetType, const std::string& hint, NodeFileParam& param)
    {
        return RunCreateWizard(presetType, param);
    }

    // The main frame: show the right-pane view of the kind for the node (the prompt view with its
    // prompt), false when the view shown now refused to be left and stays; whether the current
    // right view may be left (never while a view is being shown, its page loading with events
    // flowing); and a change of the course.
    virtual bool ShowRightView(ViewKind kind, CNodeFile* node, PromptKind prompt = PromptNone) = 0;
    virtual bool CanLeaveRightView() = 0;
    virtual void MarkCourseChanged() = 0;

    // Export and import: the folder dialog (export: a folder that does not exist yet, proposed
    // with the name; import: an existing folder); false for Cancel.
    virtual bool ChooseTransferFolder(bool bExport, const std::string& proposedName, std::filesystem::path& folder)
    {
        return false;
    }
    // Runs the transfer, the window showing its progress; the task's Execute result.
    virtual bool RunTransfer(CNodeTransferTask& task, bool bExport, CNodeFile& node, const std::filesystem::path& folder);
    // Makes the node's content, the window showing the progress of a folder import.
    virtual void RunCreateContent(CNodeFile& node, const NodeFileParam& param);
};

class CBookTreeLogic {
public:
    // Images of the items.
    enum Image : int { ImageSchool = 0, ImageCourse = 1, ImageRoot = 2, ImageClosed = 3, ImageOpen = 4, ImageLeaf = 5 };
    static constexpr int NoItem = -1;
    // Longest section title, in UTF-16 units.
    static constexpr size_t MaxTitleLength = 40;

    // The context menu for an item: the root's pop-up offers only add-child, export and import.
    struct ContextMenu {
        bool bRootPopup = false;
        bool bEditFile = false;
        bool bClearContent = false;
        bool bOpenType = false;
    };

    explicit CBookTreeLogic(IBookTreeUi& ui);
    CBookTreeLogic(const CBookTreeLogic&) = delete;
    CBookTreeLogic& operator=(const CBookTreeLogic&) = delete;

    // Builds the tree of the open course: fixed items, the root's children and theirs, the root
    // opened and selected.
    void Fill(ICourseContext& course);
    // Forgets every item and record.
    void Clear();
    bool IsFilled() const { return m_pCourse != nullptr; }
    // The open course; null before Fill.
    ICourseContext* GetCourse() const { return m_pCourse; }
    // What the program has for videos; a new video section is refused without it. The function is
    // asked as content is created, not before.
    void SetMediaSupport(MediaSupport media)
    {
        m_media = [media] { return media; };
    }
    void SetMediaSupport(std::function<MediaSupport()> media) { m_media = std::move(media); }
    // The course template's tree colour as 0x00BBGGRR (white without one).
    std::uint32_t GetBackColor() const { return m_nBackColor; }

    int GetSchoolItem() const { return m_nSchoolItem; }
    int GetCourseItem() const { return m_nCourseItem; }
    int GetRootItem() const { return m_nRootItem; }
    // The top items in order.
    std::vector<int> GetTopItems() const;
    bool IsAlive(int item) const;
    int GetParent(int item) const;
    // The loaded children in order.
    const std::vector<int>& GetChildren(int item) const;
    bool HasChildren(int item) const { return !GetChildren(item).empty(); }
    const std::string& GetText(int item) const;
    int GetImage(int item) const;
    bool IsExpanded(int item) const;
    // Null for the school and course items.
    CNodeFile* GetNode(int item) const;
    // The item whose record has that Book Id, among the loaded ones; NoItem when none.
    int FindItemById(int id) const;
    // The same for any section of the course: the levels above it are loaded (and shown) first
    // when they were not yet. NoItem when the course has no such section below the teacher.
    int RevealItemById(int id);

    bool IsFixedItem(int item) const;
    bool IsFixedOrRootItem(int item) const;

    void FillChildItems(int item);
    void PrepareChildItems(int item);
    void UpdateItemImage(int item);
    std::string GetUniqueNodeTitle(int parent) const;

    // Window events.
    bool CanSelect(int item);
    void OnExpanding(int item);
    void OnExpanded(int item, bool expanded);
    bool CanEditLabel(int item) const { return !IsFixedOrRootItem(item); }
    ContextMenu GetContextMenu(int item) const;
    // The frame's 编辑栏目文件 and 清空栏目内容: a section (not the root) whose content is a page or
    // a file; other contents have nothing to edit there.
    bool CanEditNodeFile(int item) const;

    // Shows the item's right view and selects the item; false when nothing was shown (a fixed
    // item, or the view shown now refused to be left). The window calls it once the user's
    // selection was allowed. While a view the tree asked for is being shown, no other selection
    // is allowed (CanSelect).
    bool ShowSelectedNode(int item);
    // The item whose section the right view shows (NoItem before any).
    int GetShownItem() const { return m_nShownItem; }
    // Every selection the tree makes itself: the right view is asked first, the item's view is
    // shown, and only then is the item selected. False when the view refused: the selection and
    // the right view stay as they were.
    bool Navigate(int item);
    // Under the selection: the child with that Book Id opened and selected.
    void SelectChildById(int selected, int id);

    // Commands on the selected item.
    void AddNode(int selected);
    void AddChildNode(int selected);
    bool AddNodesFromDialog(int parent);
    // The titles of the text (split at "," and "，") added under parent; the refused ones reported.
    void AddNodesFromText(int parent, const std::string& text);
    void AddNodes(int selected);
    void AddChildNodes(int selected);
    void DeleteNode(int selected);
    void EditNodeTitle(int selected);
    void RenameItem(int item, const std::string& title);
    void EditNodeFile(int selected);
    void ClearNodeContent(int selected);
    void CreateNodeFile(int selected, int createType);
    void ChangeOpenType(int selected);
    void MoveNodeUp(int selected);
    void MoveNodeDown(int selected);

    // 导出 (bExport) or 导入 on the selection (the root included): the section and its branch
    // written to a new folder, or a folder written so read in below it. An import into a section
    // with content asks first, since the export's content takes its place.
    void ExportImportNode(int selected, bool bExport);

    // 设置模板 after the set-template dialog chose the name: storeName stores a template name
    // for the course (CCourseSession::SetTemplateName); the tree colour follows the template.
    void SetTemplate(const std::string& chosen, const std::function<bool(const std::string&)>& storeName);

    // Drag and drop of a section: whether the item may be dragged, whether it may be dropped on
    // the target (neither changes anything), and the drop itself: the same-title warning, the
    // question for a target with content, then the move in the database (the section becomes the
    // target's first child) and in the items. False when refused; the tree and database then stay.
    bool CanDragBegin(int item) const { return IsAlive(item) && !IsFixedOrRootItem(item); }
    bool CanDropOn(int dragged, int target) const;
    bool DropOn(int dragged, int target);
    // Whether the item lies in the branch of (or is) the ancestor.
    bool IsInBranch(int item, int ancestor) const;

    // The titles of every section below the node, depth first in Index order.
    static std::vector<std::string> ListDescendants(const CNodeFile& node);
    // Length of the text in UTF-16 units, as the title limit counts.
    static size_t Utf16Length(std::string_view utf8);

private:
    struct Item {
        int nParent = NoItem;
        int nNode = NoItem;
        // The shown text of a top item; a section shows its record's title.
        std::string strText;
        std::vector<int> children;
        bool bLoaded = false;
        bool bExpanded = false;
        bool bAlive = true;
    };

    int NewItem(int parent, int node, std::string text);
    const std::string& TextOf(const Item& item) const;
    // The rows below the item's section (false when it has none or they cannot be read), then
    // room for count more items, then the read rows made the item's children.
    bool ReadChildItems(int item, CNodeFileList& children) const;
    void MakeRoom(size_t count);
    void PlaceChildItems(int item, CNodeFileList children);
    int AppendRecord(CNodeFile node);
    int AppendRecord(std::unique_ptr<CNodeFile> node);
    void RemoveChildren(int item);
    void RemoveItem(int item);
    void EnsureLoaded(int item);
    bool HasChildItemText(int parent, std::string_view text, int except = NoItem) const;
    int AddChildRow(int parent, const std::string& title);
    bool ConfirmAddUnder(int item);
    void Open(int item);
    int NextSelectionAfterRemoving(int item) const;
    void Move(int item, int step);
    // Shows the item's view and selects the item; false when the view shown now refused.
    bool Show(int item, ViewKind kind, PromptKind prompt = PromptNone);
    // Whether the right view may be left now: never while a show of the tree is under way.
    bool CanLeaveRightView();

    IBookTreeUi& m_ui;
    ICourseContext* m_pCourse = nullptr;
    std::uint32_t m_nBackColor = 0xFFFFFF;
    std::function<MediaSupport()> m_media = [] { return MediaSupport{}; };
    std::vector<Item> m_items;
    CNodeFileList m_nodes;
    int m_nSchoolItem = NoItem;
    int m_nCourseItem = NoItem;
    int m_nRootItem = NoItem;
    int m_nShownItem = NoItem;
};
