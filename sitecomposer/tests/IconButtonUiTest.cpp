// The icon button on a virtual display: picture beside the caption, the colour pairs by state, the
// engraved caption of a disabled button, clicks, and a screenshot of them all to look at.
#include "sitecomposer/windows/IconButton.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/ScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = SUITE_PROGRAM_DIR;

// Colours are 0x00BBGGRR, so this one has red and green at FF and blue at 0, read back from the
// screen as (255, 255, 0); kBlue reads as (C0, E0, FF) and kPink as (FF, C0, E0).
constexpr CIconButton::COLORREF kYellow = 0x0000FFFF;
constexpr CIconButton::COLORREF kBlue = 0x00FFE0C0;
constexpr CIconButton::COLORREF kPink = 0x00E0C0FF;
constexpr CIconButton::COLORREF kRed = 0x000000C0;

// The colour the screen shows at a point of the window.
wxColour ScreenColour(wxWindow* window, const wxPoint& at)
{
    // The capture samples screen coordinates, so the point is turned from the window's client area
    // into the screen's first.
    return Tamrovel::Test::ScreenColour(window->ClientToScreen(at));
}

// Sends a made-up mouse event at (5, 5) straight to the button's own handler, synchronously, with
// no real pointer involved.
void Send(CIconButton* button, wxEventType type)
{
    wxMouseEvent event(type);
    event.SetEventObject(button);
    event.SetPosition(wxPoint(5, 5));
    button->GetEventHandler()->ProcessEvent(event);
}

TEST(IconButtonUiTest, CaptionsColoursAndStatesOnScreen)
{
    CIconButton::SetPictureFolder(kProgram / "SiteComposerRes");
    wxFrame frame(nullptr, wxID_ANY, "icon buttons", wxDefaultPosition, wxSize(460, 300));
    auto* column = new wxBoxSizer(wxVERTICAL);
    const auto make = [&](const char* caption) {
        auto* button = new CIconButton(&frame, wxID_ANY, wxSize(220, 36), wxString::FromUTF8(caption));
        EXPECT_EQ(button->SetBitmaps(137, 0xFFFFFF, 138, 0xFFFFFF), 0u);
        // All buttons get the same three pairs, so the colour sampled later depends on each
        // button's state alone.
        button->SetColorPair(CIconButtonLogic::PairActive, kYellow, kRed);
        button->SetColorPair(CIconButtonLogic::PairNormal, kBlue, 0);
        button->SetColorPair(CIconButtonLogic::PairFocused, kPink, 0);
        column->Add(button, 0, wxALL, 6);
        return button;
    };
    CIconButton* normal = make("正常状态");
    CIconButton* hover = make("鼠标经过");
    CIconButton* pressed = make("按下");
    CIconButton* disabled = make("已禁用的按钮");
    CIconButton* check = make("复选模式");
    frame.SetSizer(column);
    frame.Show();

    int clicks = 0;
    // A press and release on a check-mode button gives one click event and flips its check from 0
    // to 1.
    check->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    check->SetCheckMode(true);
    Send(check, wxEVT_LEFT_DOWN);
    Send(check, wxEVT_LEFT_UP);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(check->GetCheck(), 1);
    // Focus leaves the checked button for the one that shows the focused pair.
    normal->SetFocus();
    // The hover button only sees the pointer enter, while the pressed one enters and is then held
    // down, which it stays until the release at the end.
    Send(hover, wxEVT_ENTER_WINDOW);
    Send(pressed, wxEVT_ENTER_WINDOW);
    Send(pressed, wxEVT_LEFT_DOWN);
    disabled->Disable();
    // Events are pumped so the repaints reach the screen before any pixel is sampled.
    Tamrovel::Test::PumpEvents(std::chrono::milliseconds(600));
    EXPECT_TRUE(pressed->Logic().IsPressed());

    // The right end of each button is background: the colour of its state's pair.
    const wxPoint edge(214, 18);
    EXPECT_EQ(ScreenColour(hover, edge), wxColour(255, 255, 0));
    EXPECT_EQ(ScreenColour(pressed, edge), wxColour(255, 255, 0));
    EXPECT_EQ(ScreenColour(check, edge), wxColour(255, 255, 0));
    // The disabled button shows the normal pair's background.
    EXPECT_EQ(ScreenColour(disabled, edge), wxColour(0xC0, 0xE0, 0xFF));
    // The focused colour is only checked when the normal button really holds focus, which the
    // display may not grant.
    if (normal->HasFocus()) {
        EXPECT_EQ(ScreenColour(normal, edge), wxColour(0xFF, 0xC0, 0xE0));
    }

    // The screenshot goes under the build folder so the states can be looked at by eye.
    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / "IconButton.png";
    ASSERT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, png));
    // Releases the press left held above, before the frame is destroyed.
    Send(pressed, wxEVT_LEFT_UP);
}

TEST(IconButtonUiTest, DisablingMovesTheFocusOnAndEndsTheHover)
{
    wxFrame frame(nullptr, wxID_ANY, "focus");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* first = new CIconButton(&frame, wxID_ANY, wxSize(120, 30), "first");
    auto* second = new CIconButton(&frame, wxID_ANY, wxSize(120, 30), "second");
    column->Add(first);
    column->Add(second);
    frame.SetSizer(column);
    frame.Show();
    // Pumping first lets the frame show and lay out before focus is given.
    Tamrovel::Test::PumpEvents(std::chrono::milliseconds(200));
    first->SetFocus();
    Send(first, wxEVT_ENTER_WINDOW);
    // Disabling must clear the hover flag and pass the focus on from the button that held it.
    EXPECT_TRUE(first->Logic().m_bHover);
    first->Disable();
    EXPECT_FALSE(first->Logic().m_bHover);
    EXPECT_FALSE(first->HasFocus());
}

}  // namespace

// Runs the tests through the shared UI test runner instead of gtest's default main.
int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
