#pragma once
// The picture control of the template pages and dialogs: shows one image file (jpg, bmp, png)
// scaled to fit, keeping its proportions.

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <filesystem>

class CTemplatePicture : public wxPanel {
public:
    CTemplatePicture(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // True when the file was loaded; the control then draws it. A failed load keeps the old one.
    bool Load(const std::filesystem::path& path);
    // Shows nothing.
    void Clear();
    bool HasPicture() const { return m_image.IsOk(); }

private:
    void OnPaint(wxPaintEvent& event);
    wxImage m_image;
};
