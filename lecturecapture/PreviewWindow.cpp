#include "lecturecapture/PreviewWindow.h"

#include <X11/Xlib.h>

namespace Tamrovel::Recorder {

bool GetWindowSize(uintptr_t window, int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWindowAttributes attributes{};
    const bool bRead = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
    XCloseDisplay(display);
    // The preview's pictures are I420, whose colour planes are half the size.
    width = attributes.width & ~1;
    height = attributes.height & ~1;
    return bRead && width >= 2 && height >= 2;
}

}  // namespace Tamrovel::Recorder
