/*
 * Loads a picture file into a kept full-size bitmap and paints it centred on the parent's
 * background colour, scaled down on each paint only when it is larger than the client area.
 */
#include "uikit/PictCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>

namespace Tamrovel::Control::MFC {

CPictCtrl::CPictCtrl(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE)
{
    // Paint style, since OnPaint clears the whole area itself; this avoids a separate erase that
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(size);
    Bind(wxEVT_PAINT, &CPictCtrl::OnPaint, this);
}

bool CPictCtrl::Load(const std::filesystem::path& path)
{
    // Image handlers are registered once, on the first load that finds no JPEG handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
    // A missing or damaged file is the caller's answer, not a log window.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_ANY) || !image.IsOk())
        return false;
    m_picture = wxBitmap(image);
    Refresh();
    return true;
}

void CPictCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    if (!m_picture.IsOk())
        return;
    const wxSize room = GetClientSize();
    // For example, 400x300 in a 200x200 room gives min(1, 0.5, 0.667) = 0.5, so the picture is
    // drawn at 200x150 from (0, 25).
    const double scale = std::min({1.0, double(room.x) / m_picture.GetWidth(), double(room.y) / m_picture.GetHeight()});
    // At least one pixel, so a collapsed room never asks Scale for a zero size.
    const int width = std::max(1, int(m_picture.GetWidth() * scale));
    const int height = std::max(1, int(m_picture.GetHeight() * scale));
    // Scaling always starts from the full-size bitmap, so shrinking and then enlarging the control
    // loses no quality.
    const wxBitmap shown = scale < 1.0 ? wxBitmap(m_picture.ConvertToImage().Scale(width, height, wxIMAGE_QUALITY_HIGH))
                                       : m_picture;
    dc.DrawBitmap(shown, (room.x - width) / 2, (room.y - height) / 2, true);
}

}  // namespace Tamrovel::Control::MFC
