#pragma once
// The teacher's hands at an editing pane, for the window tests of every program that edits pages:
// the display's keyboard (xdotool, which types any character), the design pane given the keyboard,
// text typed into it, and tool-bar buttons clicked with the mouse.

#include <string>
#include <vector>

class wxToolBar;

namespace Tamrovel::Control::MFC {
class CWebBrowser2Ex;
}

namespace Tamrovel::Test {

// Runs xdotool with the arguments while the windows take their events; false when it failed.
bool RunXdotool(const std::vector<std::string>& arguments);
// Types the text where the keyboard focus is (a dialog's line), without waiting for it to arrive.
bool TypeKeys(const std::string& text);
// Presses keys where the keyboard focus is, as xdotool names them ("shift+Home").
bool PressKeys(const std::string& keys);

// Raises the pane's window and clicks into the pane below its text, so that the keys go there with
// the caret at the end of the page; false when the window did not become active.
bool FocusDesignPane(Tamrovel::Control::MFC::CWebBrowser2Ex& pane);
// Types the text at the caret through the display's keyboard and waits until the pane holds it.
bool TypeInDesignPane(Tamrovel::Control::MFC::CWebBrowser2Ex& pane, const std::string& text);

// Clicks the tool-bar button with the mouse; false when the button is not drawn on the bar or its
// command did not come. The command's handler runs within, and a dialog it opens is answered there.
bool ClickTool(wxToolBar* bar, int toolId);

}  // namespace Tamrovel::Test
