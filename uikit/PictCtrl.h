#pragma once
// A control that shows a picture file (JPEG, PNG, BMP), scaled down to fit its size when larger
// and centred; it draws nothing until a picture was loaded.

#include <wx/bitmap.h>
#include <wx/control.h>

#include <filesystem>

namespace Tamrovel::Control::MFC {

class CPictCtrl : public wxControl {
public:
    CPictCtrl(wxWindow* parent, wxWindowID id, const wxSize& size);

    // True when the file was read as a picture; the control then shows it. On a failure it keeps
    // what it showed.
    bool Load(const std::filesystem::path& path);
    bool HasPicture() const { return m_picture.IsOk(); }

private:
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_picture;
};

}  // namespace Tamrovel::Control::MFC
