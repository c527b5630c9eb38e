#pragma once
// The X11 window the encoder's preview is shown in.

#include <cstdint>

namespace Tamrovel::Recorder {

// The inside size of the window, rounded down to even numbers; false when it cannot be read.
bool GetWindowSize(uintptr_t window, int& width, int& height);

}  // namespace Tamrovel::Recorder
