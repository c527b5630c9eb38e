#include "UiTestApp.h"

#include "htmlpane/WebBrowser2.h"
#include "promptkit/tests/support/ScreenCapture.h"

#include <wx/app.h>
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
        frame->Destroy();
        return nullptr;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pane.GetWebView(), 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    pane.SetWaitLimit(std::chrono::seconds(20));
    return frame;
}

void PumpEvents(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool SaveWindowScreenshot(wxWindow* window, const std::filesystem::path& png)
{
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top)
        return false;
    top->Raise();
    PumpEvents(std::chrono::milliseconds(300));
    return SaveScreenArea(top->GetScreenRect(), png);
}

}  // namespace Tamrovel::Test
