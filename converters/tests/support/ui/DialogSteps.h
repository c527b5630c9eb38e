#pragma once
// Steps of the converters' window tests, over PromptKit's dialog test kit.

#include "promptkit/tests/support/DialogDriver.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ConvertersTest {

// Where a window test keeps its screenshot.
std::filesystem::path ScreenshotPath(const std::string& name);
void SetText(wxWindow* dialog, int id, const std::filesystem::path& value);
std::string Text(wxWindow* dialog, int id);
// Lets the dialog appear and paint before it is driven.
void WaitShown(wxWindow* dialog);
// Clicks the button and gives the boxes it brought up.
std::vector<Tamrovel::Test::CDialogHook::Message> ClickFor(Tamrovel::Test::CDialogHook& hook, wxWindow* dialog, int id);

}  // namespace ConvertersTest
