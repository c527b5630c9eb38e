#pragma once
// Window tests run inside a wx application with an active event loop, on the display the test
// runner gives them.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class wxWindow;

namespace Tamrovel::Test {

// Starts wx, runs every test and ends wx; the test program's main returns its result.
int RunUiTests(int argc, char** argv);

// Lets the UI thread's events flow for the given time.
void PumpEvents(std::chrono::milliseconds time);
// Lets events flow until done() answers true; false when the limit passed first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// A fresh folder of its own under the build's temporary folder.
std::filesystem::path MakeTempFolder(const std::string& name);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Saves what the screen shows of the window's top-level frame as a PNG file.
bool SaveWindowScreenshot(wxWindow* window, const std::filesystem::path& png);

}  // namespace Tamrovel::Test
