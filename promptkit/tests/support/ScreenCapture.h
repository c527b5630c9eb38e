#pragma once
// What the display shows, read from its root window. wxScreenDC under GTK gave back its first
// capture again on later calls in one process, so window tests read the screen through GDK.

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <filesystem>

namespace Tamrovel::Test {

// Writes the area of the screen (screen coordinates) as a PNG; false when it cannot.
bool SaveScreenArea(const wxRect& area, const std::filesystem::path& png);

// The colour the screen shows at a point (screen coordinates); black when it cannot be read.
wxColour ScreenColour(const wxPoint& point);

}  // namespace Tamrovel::Test
