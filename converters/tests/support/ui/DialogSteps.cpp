/*
 * Small steps the converters' window tests take on a live dialog. They find controls by id, set or
 * read their text as UTF-8, wait until the dialog is on screen, and collect the message boxes that
 * a click brings up through the given dialog hook.
 */
#include "DialogSteps.h"

#include "htmlpane/tests/support/UiTestApp.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

using namespace std::chrono_literals;

namespace ConvertersTest {

std::filesystem::path ScreenshotPath(const std::string& name)
{
    return std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" / name;
}

void SetText(wxWindow* dialog, int id, const std::filesystem::path& value)
{
    static_cast<wxTextCtrl*>(dialog->FindWindow(id))->SetValue(wxString::FromUTF8(value.string()));
}

std::string Text(wxWindow* dialog, int id)
{
    return static_cast<wxTextCtrl*>(dialog->FindWindow(id))->GetValue().utf8_string();
}

void WaitShown(wxWindow* dialog)
{
    EXPECT_TRUE(Tamrovel::Test::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 10s));
    Tamrovel::Test::PumpEvents(300ms);
}

std::vector<Tamrovel::Test::CDialogHook::Message> ClickFor(Tamrovel::Test::CDialogHook& hook, wxWindow* dialog, int id)
{
    // Cleared first so the returned list holds only the boxes raised by this click, not those left
    // over from earlier steps.
    hook.messages.clear();
    Tamrovel::Test::Click(dialog, id);
    return hook.messages;
}

}  // namespace ConvertersTest
