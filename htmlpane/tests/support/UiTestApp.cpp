#include "UiTestApp.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/toplevel.h>

#include <fstream>

namespace Tamrovel::Test {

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
    const wxRect rect = top->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    std::filesystem::create_directories(png.parent_path());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(png.string()), wxBITMAP_TYPE_PNG);
}

}  // namespace Tamrovel::Test
