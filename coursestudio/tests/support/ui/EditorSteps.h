#pragma once
// The teacher's hands in the HTML editor, for the window tests, beside the design pane's steps of
// HtmlPane's test kit: the editor's tool-bar buttons clicked with the mouse, and the dialogs of
// 超级链接 and 插入表格 answered as they stand on the screen. A test of the whole frame calls
// them on the editor it shows (EditSelectedPage); the caller keeps no dialog hook of its own that
// answers these dialogs.

#include "htmlpane/tests/support/DesignPaneSteps.h"

#include <filesystem>
#include <string>
#include <vector>

class CEditorView;

// Clicks the editor's tool-bar button with the mouse; false when the button is not drawn or its
// command did not come.
bool ClickEditorTool(CEditorView& view, int toolId);

// What a dialog showed while the teacher answered it.
struct ShownDialog {
    bool shown = false;                   // it stood on the screen
    std::vector<std::string> labels;      // its labels' texts as GTK draws them, in order
    std::vector<std::string> ampersands;  // texts it drew with an "&"
    bool shot = false;                    // its picture was saved
};

// 超级链接 on what is selected: clicks the button, types the address over the dialog line's preset
// text and presses 确定. png: where the dialog's picture goes (none when empty).
ShownDialog LinkSelectionToWebAddress(CEditorView& view, const std::string& url, const std::filesystem::path& png = {});
// 插入表格 at the caret: clicks the button and takes the dialog's values (2 × 2, 50%, border 1)
// with 确定, the colours typed into their lines first when given.
ShownDialog InsertTableFromDialog(CEditorView& view, const std::string& borderColour = "",
                                  const std::string& backColour = "", const std::filesystem::path& png = {});
