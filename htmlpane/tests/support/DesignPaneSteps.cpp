/*
 * Drives a pane in window tests the way a person would: keys go through the external xdotool
 * program, clicks go through wxUIActionSimulator, and after each step the UI thread's events are
 * pumped so the pane reacts before the next step. Focus comes first. FocusDesignPane raises the
 * frame and clicks into the pane, and only after that do TypeInDesignPane or PressKeys reach it.
 * TypeInDesignPane checks its work by reading the pane's body text after every character, and
 * ClickTool listens for the toolbar's own command to know that a click took.
 */
#include "DesignPaneSteps.h"

#include "UiTestApp.h"
#include "desktop/ChildProcess.h"
#include "htmlpane/WebBrowser2Ex.h"

#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <chrono>

using namespace std::chrono_literals;

namespace Tamrovel::Test {

namespace {

// The pointer is moved first so the click lands at the point; if the move fails, no click is tried
// and the result is false.
bool MouseClick(const wxPoint& point)
{
    wxUIActionSimulator mouse;
    return mouse.MouseMove(point) && mouse.MouseClick();
}

std::string PaneText(Tamrovel::Control::MFC::CWebBrowser2Ex& pane)
{
    std::string text;
    pane.GetBrowserBodyInnerText(text);
    return text;
}

}  // namespace

// The keys xdotool sends are read as they come, with the keyboard map it sets for characters the
// keyboard lacks.
bool RunXdotool(const std::vector<std::string>& arguments)
{
    // argv[0] is the program's own name. While it runs, the wait pumps events every 10 ms so the
    // windows it types into keep answering. exitCode starts at -1, so a failed start or a wait
    // that ends after 30 s never reads as success.
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Tamrovel::CChildProcess xdotool;
    int exitCode = -1;
    return xdotool.Start(argv) && xdotool.Wait(30s, exitCode, [] { PumpEvents(10ms); }) && exitCode == 0;
}

bool TypeKeys(const std::string& text)
{
    // The 40 ms between keys gives each key time to arrive, and "--" keeps a text that begins with
    // a dash from being read as an option.
    return RunXdotool({"type", "--delay", "40", "--", text});
}

bool PressKeys(const std::string& keys)
{
    // --clearmodifiers lifts any modifiers held at the time so that only the named ones apply. The
    // 200 ms pump afterwards lets the keys' effect be handled before the caller looks.
    const bool pressed = RunXdotool({"key", "--clearmodifiers", keys});
    PumpEvents(200ms);
    return pressed;
}

bool FocusDesignPane(Tamrovel::Control::MFC::CWebBrowser2Ex& pane)
{
    auto* top = static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pane.GetWindow()));
    top->Raise();
    if (!PumpUntil([top] { return top->IsActive(); }, 10s))
        return false;
    const wxRect area = pane.GetWindow()->GetScreenRect();
    // The click lands at the horizontal middle, 20 pixels above the bottom edge; for a pane at
    // (100, 50) sized 800 × 600 that is (500, 630).
    if (!MouseClick(wxPoint(area.x + area.width / 2, area.y + area.height - 20)))
        return false;
    wxWebView* web = pane.GetWebView();
    // The web view itself must hold the focus, not only the frame, before any key is sent.
    if (!PumpUntil([web] { return wxWindow::FindFocus() == web; }, 10s))
        return false;
    PumpEvents(300ms);
    return true;
}

bool TypeInDesignPane(Tamrovel::Control::MFC::CWebBrowser2Ex& pane, const std::string& text)
{
    // One character at a time, each typed again when it did not come: for a character the keyboard
    // lacks xdotool maps a spare key for a moment, and a key read after that moment brings nothing.
    std::string typed;
    for (size_t at = 0; at < text.size();) {
        size_t next = at + 1;
        // A UTF-8 character's continuation bytes (10xxxxxx) stay with their lead byte. For "é" as
        // 0xC3 0xA9, 0xA9 & 0xC0 is 0x80, so both bytes are typed as one character.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        // The whole text typed so far is matched, not only the new character, so an earlier copy
        // of the same character in the pane cannot count as this one's arrival.
        const std::string expected = typed + text.substr(at, next - at);
        bool came = false;
        for (int attempt = 0; attempt < 5 && !came; ++attempt)
            came = TypeKeys(text.substr(at, next - at)) &&
                   PumpUntil([&] { return PaneText(pane).find(expected) != std::string::npos; }, 2s);
        if (!came)
            return false;
        typed = expected;
        at = next;
    }
    return true;
}

bool ClickTool(wxToolBar* bar, int toolId)
{
    const wxRect tool = bar ? ToolScreenRect(bar, toolId) : wxRect();
    if (tool.IsEmpty())
        return false;
    bool came = false;
    auto note = [&](wxCommandEvent& event) {
        came = came || event.GetId() == toolId;
        event.Skip();
    };
    // The listener is bound before the click and unbound after the wait. Skip lets the bar's other
    // handlers still run the command, and the last 100 ms lets what the command started settle.
    bar->Bind(wxEVT_TOOL, note);
    const bool clicked = MouseClick(wxPoint(tool.x + tool.width / 2, tool.y + tool.height / 2));
    const bool done = clicked && PumpUntil([&] { return came; }, 10s);
    bar->Unbind(wxEVT_TOOL, note);
    PumpEvents(100ms);
    return done;
}

}  // namespace Tamrovel::Test
