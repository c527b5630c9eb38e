/*
 * A sunken panel that keeps one decoded wxImage and draws it on each paint, scaled to fit the
 * client area with its proportions kept, centred on white. Load replaces the image only when
 * decoding succeeds, and Clear empties it. Both ask for a repaint, so every change of picture or
 * size goes through OnPaint.
 */
#include "coursestudio/windows/TemplatePicture.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>

CTemplatePicture::CTemplatePicture(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_SUNKEN)
{
    // Paint-only background style is what wxAutoBufferedPaintDC needs: there is no separate erase,
    // and OnPaint fills the whole client itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTemplatePicture::OnPaint, this);
}

bool CTemplatePicture::Load(const std::filesystem::path& path)
{
    // Without registered handlers LoadFile reads nothing but BMP, so the handlers are registered
    // once, the first time the JPEG handler is found missing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path.string())) || !image.IsOk())
        return false;
    m_image = image;
    Refresh();
    return true;
}

void CTemplatePicture::Clear()
{
    m_image = wxImage();
    Refresh();
}

void CTemplatePicture::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!m_image.IsOk())
        return;
    const wxSize area = GetClientSize();
    // The smaller ratio wins, so the whole picture fits: an 800x600 image in a 400x400 area gives
    // min(0.5, 0.667) = 0.5 and is drawn 400x300 at (0, 50).
    const double scale = std::min(static_cast<double>(area.x) / m_image.GetWidth(),
                                  static_cast<double>(area.y) / m_image.GetHeight());
    const int width = std::max(1, static_cast<int>(m_image.GetWidth() * scale));
    const int height = std::max(1, static_cast<int>(m_image.GetHeight() * scale));
    const wxBitmap picture(m_image.Scale(width, height, wxIMAGE_QUALITY_HIGH));
    dc.DrawBitmap(picture, (area.x - width) / 2, (area.y - height) / 2);
}
