#pragma once
// What the browser pane's window tests add to the dialogs' test kit: fixture pages on disk and a
// screenshot of a window.

#include "promptkit/tests/support/DialogDriver.h"

#include <filesystem>
#include <string>

class wxWindow;

namespace Tamrovel::Test {

// Lets the UI thread's events flow for the given time.
void PumpEvents(std::chrono::milliseconds time);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Saves what the screen shows of the window's top-level frame as a PNG file.
bool SaveWindowScreenshot(wxWindow* window, const std::filesystem::path& png);

}  // namespace Tamrovel::Test
