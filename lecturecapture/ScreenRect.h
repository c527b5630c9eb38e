#pragma once
// A rectangle of screen pixels, for the windows that place themselves.

#include <algorithm>

namespace Tamrovel::Recorder {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The rectangle moved (not resized) so that it lies inside the display where it can.
inline ScreenRect KeepOnDisplay(ScreenRect rect, const ScreenRect& display)
{
    rect.x = std::max(display.x, std::min(rect.x, display.x + display.width - rect.width));
    rect.y = std::max(display.y, std::min(rect.y, display.y + display.height - rect.height));
    return rect;
}

}  // namespace Tamrovel::Recorder
