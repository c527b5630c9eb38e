#pragma once
// Where a tool of a tool bar is drawn on the display: the rectangle a button's drop-down menu hangs
// from, and what the window tests point at.

#include <wx/gdicmn.h>

class wxToolBar;

namespace Tamrovel::Ui {

// The tool's rectangle in screen coordinates; empty when the bar does not draw it now.
wxRect ToolOnScreen(const wxToolBar& bar, int toolId);

}  // namespace Tamrovel::Ui
