#pragma once
// The teacher's hands in the HTML editor, for the window tests: the keyboard given to the design
// pane, text typed and keys pressed there, tool-bar buttons clicked with the mouse, and the dialogs
// of 超级链接 and 插入表格 answered as they stand on the screen. A test of the whole frame calls
// them on the editor it shows (EditSelectedPage); the caller keeps no dialog hook of its own that
// answers these dialogs.

#include <filesystem>
#include <string>
#include <vector>

class CEditorView;

// Raises the editor's window and clicks into the design pane below its text, so that the keys go
// there with the caret at the end of the page; false when the window did not become active.
bool FocusDesignPane(CEditorView& view);
// Types the text at the caret through the display's keyboard (xdotool, which types any
// character) and waits until the design pane holds it.
bool TypeInDesignPane(CEditorView& view, const std::string& text);
// Presses keys where the keyboard focus is, as xdotool names them ("shift+Home").
bool PressKeys(const std::string& keys);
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
