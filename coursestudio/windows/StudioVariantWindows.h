#pragma once
// The window side of an authoring-program variant (CAuthoringVariant holds its data and logic
// hooks): the frame's menus, tool bar and extra commands, the course tree's context menu and
// keys, and the editor's commands. Each hook returns false (or does nothing) to keep
// CourseStudio's behaviour; a variant overrides what it changes and is set once at start.

class CBookTreeView;
class CEditorView;
class CMainFrame;

class CStudioVariantWindows {
public:
    virtual ~CStudioVariantWindows() = default;

    // The main menu and the main tool bar; false: the frame makes CourseStudio's.
    virtual bool CreateMenus(CMainFrame& frame) { return false; }
    virtual bool CreateToolBar(CMainFrame& frame) { return false; }
    // Binds the variant's own commands, after the frame bound its own.
    virtual void BindCommands(CMainFrame& frame) {}
    // 32855 "合成"; false: CourseStudio's compose menu opens.
    virtual bool OnCompose(CMainFrame& frame) { return false; }

    // The tree's context menu for the item (a logic item); false: CourseStudio's menu.
    virtual bool ShowTreeMenu(CBookTreeView& tree, int item) { return false; }
    // A key on the tree; true when the variant took it (CourseStudio's handling then does not run).
    virtual bool OnTreeKeyDown(CBookTreeView& tree, int keyCode) { return false; }

    // An editor command; true when the variant carried it out.
    virtual bool OnEditorCommand(CEditorView& editor, int id) { return false; }
    // Whether the editor's tool bars show the command's button.
    virtual bool HasEditorTool(int id) const { return true; }

    // The running program's (CourseStudio's until SetCurrent).
    static CStudioVariantWindows& Current();
    // The object is kept by the caller for as long as the program runs; null: CourseStudio's again.
    static void SetCurrent(CStudioVariantWindows* windows);
};
