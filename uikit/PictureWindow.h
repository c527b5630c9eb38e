#pragma once
// A top-level window whose whole face is one picture (a splash) shown before a stretch of work
// that dispatches no events: the display server draws the picture itself, so it is on the screen
// the moment the window manager maps the window, without an event or a paint of the program's.

class wxBitmap;
class wxTopLevelWindow;

namespace Tamrovel::Ui {

// Gives the window the picture as its background at the display server, then shows it and sends
// the map to the display at once. The window must show without waiting for the window manager's
// answer about its frame (a frame's m_deferShow false). False where the display cannot hold the
// picture: the window's own paint then draws it, at the next events.
bool ShowPictureWindow(wxTopLevelWindow* window, const wxBitmap& picture);

}  // namespace Tamrovel::Ui
