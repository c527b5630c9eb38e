/*
 * A wxWidgets control that draws one of two masked bitmaps centred on its parent's background
 * colour, and tracks hover, press and check from mouse events. SetBitmaps by number loads
 * <number>.png from the picture folder and hands the result to the bitmap overload. That overload
 * masks each bitmap and replaces the pair only when every mask succeeds. OnMouse updates the
 * state, sends wxEVT_BUTTON on a release that follows a press, and repaints. The picture folder is
 * one static setting shared by every button.
 */
#include "sitecomposer/IconButton.h"

#include "foundation/ProgramFolder.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

namespace {

wxColour FromColorRef(CIconButton::COLORREF c)
{
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    return wxColour(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// The bitmap with the transparent colour masked; an invalid bitmap when the mask cannot be made.
wxBitmap Masked(const wxBitmap& bitmap, CIconButton::COLORREF transparent)
{
    // Converting to an image and back gives a separate bitmap, so the caller's bitmap is not given
    // a mask.
    wxBitmap copy = bitmap.ConvertToImage();
    auto* mask = new wxMask(copy, FromColorRef(transparent));
    // SetMask takes ownership of the mask.
    copy.SetMask(mask);
    return copy;
}

}  // namespace

CIconButton::CIconButton(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE)
{
    // The paint handler fills the whole client area itself through wxAutoBufferedPaintDC, which
    // needs this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CIconButton::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &CIconButton::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &CIconButton::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &CIconButton::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CIconButton::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CIconButton::OnMouse, this);
}

namespace {
std::filesystem::path& PictureFolderSetting()
{
    // A function-local static, created on first use and shared by all buttons.
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

std::filesystem::path CIconButton::PictureFolder()
{
    const std::filesystem::path& set = PictureFolderSetting();
    // An empty setting means unset.
    return set.empty() ? Tamrovel::GetProgramFolder() / "SiteComposerRes" : set;
}

void CIconButton::SetPictureFolder(const std::filesystem::path& folder)
{
    PictureFolderSetting() = folder;
}

unsigned long CIconButton::SetBitmaps(unsigned idActive, COLORREF transparentActive, unsigned idNormal,
                                      COLORREF transparentNormal)
{
    // The PNG handler is registered once, before any loading.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // A missing picture is this call's failure result, not a message box of the library.
    wxLogNull quiet;
    const auto load = [](unsigned id) {
        const std::filesystem::path file = PictureFolder() / (std::to_string(id) + ".png");
        // A missing file gives an invalid bitmap, which the overload below reports as 1.
        return std::filesystem::exists(file) ? wxBitmap(wxString(file.string()), wxBITMAP_TYPE_PNG) : wxBitmap();
    };
    return SetBitmaps(load(idActive), transparentActive, idNormal ? load(idNormal) : wxBitmap(), transparentNormal);
}

unsigned long CIconButton::SetBitmaps(const wxBitmap& active, COLORREF transparentActive, const wxBitmap& normal,
                                      COLORREF transparentNormal)
{
    // An invalid normal bitmap is allowed and means none; only the active one is required.
    if (!active.IsOk() || active.GetWidth() <= 0)
        return 1;
    wxBitmap maskedActive = Masked(active, transparentActive);
    if (!maskedActive.IsOk())
        return 2;
    wxBitmap maskedNormal;
    if (normal.IsOk()) {
        maskedNormal = Masked(normal, transparentNormal);
        if (!maskedNormal.IsOk())
            return 2;
    }
    // The bitmaps are assigned only after both masks succeed, so a failing call keeps the old
    // pictures.
    m_active = maskedActive;
    m_normal = maskedNormal;
    Refresh();
    return 0;
}

void CIconButton::SetCheck(int check, bool repaint)
{
    if (!m_bCheckMode)
        return;
    // Any nonzero check becomes 1.
    m_nCheck = check != 0 ? 1 : 0;
    if (repaint)
        Refresh();
}

const wxBitmap& CIconButton::GetShownBitmap() const
{
    // The normal bitmap is used only while the button is idle: not hovered, not pressed and not
    // checked.
    if (m_normal.IsOk() && !m_bHover && !m_bPressed && m_nCheck == 0)
        return m_normal;
    return m_active;
}

void CIconButton::OnDrawBackground(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetParent() ? GetParent()->GetBackgroundColour()
                                    : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
}

void CIconButton::OnDrawBorder(wxDC& dc, const wxRect& rect)
{
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    // A sunken border swaps the light and shadow colours between the top-left and bottom-right
    // edges.
    const bool sunken = m_bPressed || m_nCheck;
    dc.SetPen(wxPen(sunken ? shadow : light));
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetLeft(), rect.GetBottom());
    dc.SetPen(wxPen(sunken ? light : shadow));
    // DrawLine leaves out its end point, so the + 1 makes the bottom line reach the corner pixel.
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
}

void CIconButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect = GetClientRect();
    OnDrawBackground(dc, rect);
    const wxBitmap& bitmap = GetShownBitmap();
    if (bitmap.IsOk()) {
        const wxBitmap drawn = IsEnabled() || !m_bShowDisabledBitmap ? bitmap : bitmap.ConvertToDisabled();
        // For example, a 12-pixel bitmap in a 16-pixel button is drawn 2 pixels in; the last
        // argument draws through the mask.
        dc.DrawBitmap(drawn, (rect.width - drawn.GetWidth()) / 2, (rect.height - drawn.GetHeight()) / 2, true);
    }
    if (IsEnabled() && (m_bHover || m_bPressed || m_nCheck))
        OnDrawBorder(dc, rect);
}

void CIconButton::OnMouse(wxMouseEvent& event)
{
    // A disabled button ignores the mouse and does not repaint.
    if (!IsEnabled())
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        m_bHover = true;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        // Leaving clears the press, so a release outside the button sends no click.
        m_bHover = m_bPressed = false;
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        m_bPressed = true;
        SetFocus();
    } else if (type == wxEVT_LEFT_UP && m_bPressed) {
        m_bPressed = false;
        if (m_bCheckMode)
            m_nCheck = !m_nCheck;
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        // The event is handled before this returns, so a handler already sees the flipped check.
        ProcessWindowEvent(click);
    }
    Refresh();
}
