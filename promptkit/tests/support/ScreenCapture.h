#pragma once
// What the display shows, read from its root window. wxScreenDC under GTK gave back its first
// capture again on later calls in one process, so window tests read the screen through GDK.

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <chrono>
#include <filesystem>

class wxImage;
class wxWindow;

namespace Tamrovel::Test {

// Writes the area of the screen (screen coordinates) as a PNG; false when it cannot.
bool SaveScreenArea(const wxRect& area, const std::filesystem::path& png);

// The colour the screen shows at a point (screen coordinates); black when it cannot be read.
wxColour ScreenColour(const wxPoint& point);

// The pixels of shown (of picture's size) whose three colours differ from picture's by tolerance
// or more in sum; every pixel when the sizes differ.
long DifferingPixels(const wxImage& shown, const wxImage& picture, int tolerance = 24);

// Waits, dispatching no event, until the display server shows the top-level window (on X, the
// window manager has mapped it): what the display does on its own while a program works without
// events. False when the limit passed first.
bool WaitViewableWithoutEvents(wxWindow& window, std::chrono::milliseconds limit);

}  // namespace Tamrovel::Test
