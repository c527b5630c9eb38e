#pragma once
// Where a top-level window is on the display, the window manager's frame around it included.

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace Tamrovel::Ui {

// The window with its frame as the display has it; an empty rectangle before it is shown. wx's own
// idea of the position lacks the frame of a window shown maximised before the window manager told
// the frame's size (wx notes that size only for a window that is not maximised).
wxRect FrameOnScreen(const wxTopLevelWindow& window);

}  // namespace Tamrovel::Ui
