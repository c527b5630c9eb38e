#pragma once
// Where a tool of a tool bar is drawn on the display: the rectangle a button's drop-down menu hangs
// from, and what the window tests point at; and the pointer over a disabled tool, which GTK tells
// the bar nothing of.

#include <wx/gdicmn.h>

class wxToolBar;

namespace Tamrovel::Ui {

// The tool's rectangle in screen coordinates; empty when the bar does not draw it now.
wxRect ToolOnScreen(const wxToolBar& bar, int toolId);

// The bar tells its window of the pointer over a disabled tool as it does over an enabled one
// (wxToolBarBase::OnMouseEnter), so that the frame's status bar shows that tool's prompt too: GTK
// gives a disabled button no pointer events, only its tool tip.
void PromptDisabledTools(wxToolBar& bar);

}  // namespace Tamrovel::Ui
