#pragma once
// What the browser pane's window tests add to the dialogs' test kit: fixture pages on disk and a
// screenshot of a window.

#include "promptkit/tests/support/DialogDriver.h"

#include <filesystem>
#include <string>

class CWebBrowser2;
class wxFrame;
class wxWindow;
class wxRect;

namespace Tamrovel::Test {

// An 800 × 600 frame that the pane (created here with the given control id) fills, shown, the
// pane's waits limited to 20 s; nullptr when the pane cannot be made.
wxFrame* ShowPaneInFrame(CWebBrowser2& pane, const std::string& title, int id);

// Lets the UI thread's events flow for the given time.
void PumpEvents(std::chrono::milliseconds time);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// A picture of one colour, 60 × 40 pixels, as the bytes of a PNG file.
std::string PngBytes(unsigned char red, unsigned char green, unsigned char blue);

// Saves what the screen shows of the window's top-level frame as a PNG file.
bool SaveWindowScreenshot(wxWindow* window, const std::filesystem::path& png);

// Waits until the screen's area (screen coordinates) shows more than one colour and stays the same
// between two looks; the last look is saved as the PNG file. False when the limit passed first.
bool WaitUntilDrawnSteady(const wxRect& area, const std::filesystem::path& png, std::chrono::milliseconds limit);

// Saves the screen's area (screen coordinates) while a dialog stands over its middle, and after the
// dialog has closed, as "<name>-before.png", "-with-dialog.png" and "-after.png" in the folder;
// the count of pixels that differ after the dialog from before it (-1 when a picture failed).
int PixelsChangedByADialog(wxWindow* owner, const wxRect& area, const std::filesystem::path& folder,
                           const std::string& name);

}  // namespace Tamrovel::Test
