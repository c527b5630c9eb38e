/*
 * Helpers for the browser pane's window tests: a frame that hosts a pane, timed event pumping,
 * fixture files and captures of screen areas. Each capture is saved as a PNG file and read back
 * from it, so a test leaves its pictures on disk. WaitUntilDrawnSteady and PixelsChangedByADialog
 * both compare successive looks with DifferingPixels and keep looking until a time limit passes.
 */
#include "UiTestApp.h"

#include "htmlpane/WebBrowser2.h"
#include "promptkit/tests/support/ScreenCapture.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>
#include <wx/toplevel.h>

#include <fstream>

namespace Tamrovel::Test {

wxFrame* ShowPaneInFrame(CWebBrowser2& pane, const std::string& title, int id)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(800, 600));
    if (!pane.Create("", "", 0, wxRect(0, 0, 800, 600), frame, id)) {
        // When the pane cannot be created, the frame is destroyed so that no empty window stays
        // open.
        frame->Destroy();
        return nullptr;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 together with wxEXPAND makes the web view fill the frame as the frame is
    // resized.
    sizer->Add(pane.GetWebView(), 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    pane.SetWaitLimit(std::chrono::seconds(20));
    return frame;
}

void PumpEvents(std::chrono::milliseconds time)
{
    // The condition never holds, so the pump ends only when the time is up.
    PumpUntil([] { return false; }, time);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Any missing folders on the path are made first, and binary mode writes the bytes unchanged.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string PngBytes(unsigned char red, unsigned char green, unsigned char blue)
{
    // The PNG handler is added on first need only, because both saving and loading a PNG require
    // it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(60, 40);
    image.SetRGB(wxRect(0, 0, 60, 40), red, green, blue);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool SaveWindowScreenshot(wxWindow* window, const std::filesystem::path& png)
{
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top)
        return false;
    // The window is raised and given 300 ms to be drawn on top before the screen is read.
    top->Raise();
    PumpEvents(std::chrono::milliseconds(300));
    return SaveScreenArea(top->GetScreenRect(), png);
}

namespace {

wxImage ScreenAreaImage(const wxRect& area, const std::filesystem::path& png)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // An image that is not IsOk stands for a capture or a reload that failed.
    return SaveScreenArea(area, png) ? wxImage(wxString(png.string())) : wxImage();
}

bool OneColour(const wxImage& image)
{
    const unsigned char* data = image.GetData();
    // Each byte from the second pixel on is compared with the same channel of the first pixel (i %
    // 3). A 60 × 40 picture has 7200 bytes, and byte 7 is checked against byte 1, the first
    // pixel's green.
    for (int i = 3; i < 3 * image.GetWidth() * image.GetHeight(); ++i)
        if (data[i] != data[i % 3])
            return false;
    return true;
}

}  // namespace

bool WaitUntilDrawnSteady(const wxRect& area, const std::filesystem::path& png, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    wxImage last;
    while (std::chrono::steady_clock::now() < end) {
        PumpEvents(std::chrono::milliseconds(300));
        const wxImage now = ScreenAreaImage(area, png);
        // A look counts only when the look before it was also taken, so at least two looks (about
        // 600 ms) are needed. A one-colour look is treated as not yet drawn.
        if (now.IsOk() && !OneColour(now) && last.IsOk() && DifferingPixels(now, last, 1) == 0)
            return true;
        last = now;
    }
    return false;
}

int PixelsChangedByADialog(wxWindow* owner, const wxRect& area, const std::filesystem::path& folder,
                           const std::string& name)
{
    const wxImage first = ScreenAreaImage(area, folder / (name + "-before.png"));
    if (!first.IsOk())
        return -1;
    auto* dialog = new wxDialog(owner, wxID_ANY, wxString::FromUTF8("服务器设置"), wxDefaultPosition, wxSize(420, 260));
    // The offsets are half of the dialog's 420 × 260, so it stands over the area's middle; for an
    // area at (0, 0) sized 800 × 600 it goes to (190, 170).
    dialog->SetPosition(wxPoint(area.x + area.width / 2 - 210, area.y + area.height / 2 - 130));
    dialog->Show();
    // One second lets the dialog be shown and drawn before the capture is taken.
    PumpEvents(std::chrono::milliseconds(1000));
    const bool shown = SaveScreenArea(area, folder / (name + "-with-dialog.png"));
    dialog->Destroy();
    if (!shown)
        return -1;
    // The area is drawn again when the display gets to it, which a loaded machine delays: the
    // count is the one once the area matches, or after a while.
    int differing = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The do loop takes at least one look, each after 500 ms of events. If the last look failed,
    // the result is -1.
    do {
        PumpEvents(std::chrono::milliseconds(500));
        const wxImage second = ScreenAreaImage(area, folder / (name + "-after.png"));
        differing = second.IsOk() ? static_cast<int>(DifferingPixels(second, first, 1)) : -1;
    } while (differing != 0 && std::chrono::steady_clock::now() < end);
    return differing;
}

}  // namespace Tamrovel::Test
