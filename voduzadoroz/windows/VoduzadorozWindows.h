#pragma once
// Voduzadoroz's windows on the authoring program's frame: menu 128 and tool bar 128 of its own,
// the commands 合成 (32855), 设置自定义标题 (32939) and 导出Word文件 (32941), the tree's smaller
// context menu and its Delete key that deletes nothing, and the editor's picture and media
// commands (32790, 32792) with plain file dialogs.

#include "coursestudio/windows/StudioVariantWindows.h"
#include "coursestudio/windows/MainFrame.h"
#include "uikit/CommandId.h"

#include <filesystem>
#include <functional>
#include <string>

class CCourseSession;

class CVoduzadorozWindows : public CStudioVariantWindows {
public:
    enum {
        ID_SET_SELF_DEFINE_TITLE = Tamrovel::Ui::WxCommandId(32939),
        ID_EXPORT_WORD = Tamrovel::Ui::WxCommandId(32941),
    };
    // The file filters of the editor's picture and media dialogs.
    static const char* PictureFilter();
    static const char* MediaFilter();

    bool CreateMenus(CMainFrame& frame) override;
    bool CreateToolBar(CMainFrame& frame) override;
    void BindCommands(CMainFrame& frame) override;
    bool OnCompose(CMainFrame& frame) override;
    bool ShowTreeMenu(CBookTreeView& tree, int item) override;
    bool OnTreeKeyDown(CBookTreeView& tree, int keyCode) override;
    bool OnEditorCommand(CEditorView& editor, int id) override;
    bool HasEditorTool(int id) const override;

    // Where the Word document goes: the save dialog on the proposed file; false for Cancel.
    using WordFileChooser =
        std::function<bool(wxWindow* parent, const std::filesystem::path& proposed, std::filesystem::path& chosen)>;
    static bool ChooseWordFile(wxWindow* parent, const std::filesystem::path& proposed, std::filesystem::path& chosen);

    // The commands on the open course (the frame holds the course check meanwhile).
    static void OnSetSelfDefineTitle(CMainFrame& frame, CCourseSession& course);
    static void OnExportWord(CMainFrame& frame, CCourseSession& course, const WordFileChooser& choose);
    // The Word document proposed for the course: its name with ".doc" in the course folder.
    static std::string DefaultWordFile(const CCourseSession& course);

    // The chooser 导出Word文件 asks (tests put their own in place).
    WordFileChooser m_chooseWordFile = ChooseWordFile;
};
