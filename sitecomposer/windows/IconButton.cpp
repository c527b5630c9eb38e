/*
 * Implements a flat owner-drawn button on wxControl. Painting fills the background, draws a raised
 * or sunken border, places the shown bitmap and wraps the caption into the remaining room, all by
 * state held in CIconButtonLogic. Mouse and key handlers update that state (hover, held) and fire
 * wxEVT_BUTTON through Click, while OnPaint refreshes the focus and disabled flags just before
 * drawing. Pictures are loaded by number from a folder that one function-local static holds for
 * every button, and each picture gets a mask from its transparent colour. Colours are kept as
 * 0x00BBGGRR and converted when drawn.
 */
#include "sitecomposer/windows/IconButton.h"

#include "foundation/ProgramFolder.h"
#include "uikit/NumberedPictures.h"

#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

namespace {

wxColour FromColorRef(CIconButton::COLORREF c)
{
    // Red is the low byte: 0x0000FF80 gives red 0x80, green 0xFF and blue 0.
    return wxColour(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

CIconButton::COLORREF ToColorRef(const wxColour& c)
{
    // Blue is widened before the 16-bit shift so the shift happens in the 32-bit type.
    return c.Red() | (c.Green() << 8) | (static_cast<CIconButton::COLORREF>(c.Blue()) << 16);
}

// The bitmap with the transparent colour masked; an invalid bitmap when the mask cannot be made.
wxBitmap Masked(const wxBitmap& bitmap, CIconButton::COLORREF transparent)
{
    // The mask is set on a bitmap rebuilt from the image, not on the one passed in.
    const wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk())
        return wxBitmap();
    wxBitmap copy(image);
    if (!copy.IsOk())
        return wxBitmap();
    copy.SetMask(new wxMask(copy, FromColorRef(transparent)));
    return copy;
}

// The caption broken into lines no wider than width: at a blank where there is one, else between
// two characters (Chinese text has no blanks).
std::vector<wxString> WrapCaption(wxDC& dc, const wxString& caption, int width)
{
    std::vector<wxString> lines;
    // Each newline starts a new paragraph; the '\0' escape argument means no character escapes a
    // split.
    for (const wxString& paragraph : wxSplit(caption, '\n', '\0')) {
        wxString line;
        for (const wxUniChar c : paragraph) {
            const wxString longer = line + c;
            // A line's first character is always kept, so a character wider than width still makes
            // a one-character line.
            if (line.empty() || dc.GetTextExtent(longer).x <= width) {
                line = longer;
                continue;
            }
            // Break at the last blank when the new character is not a blank and the blank is not
            // at the start. For example, with 'ab cd' plus 'e' too wide, 'ab' is pushed and 'cde'
            // is carried.
            const size_t blank = line.rfind(' ');
            if (c != ' ' && blank != wxString::npos && blank > 0) {
                lines.push_back(line.substr(0, blank));
                line = line.substr(blank + 1) + c;
            } else {
                lines.push_back(line);
                // A blank that overflows is dropped rather than starting the next line.
                line = c == ' ' ? wxString() : wxString(c);
            }
        }
        // Each paragraph's last line is pushed even when empty, so an empty paragraph still takes
        // a line.
        lines.push_back(line);
    }
    return lines;
}

std::filesystem::path& PictureFolderSetting()
{
    // A function-local static, so every button shares one setting.
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

CIconButton::CIconButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& caption)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE)
{
    SetLabel(caption);
    const COLORREF face = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const COLORREF text = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // All three pairs start as the system button face and text colours.
    for (auto& pair : m_colors)
        pair = {face, text};
    // The paint handler covers the whole client area, so no separate erase is needed.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CIconButton::OnPaint, this);
    for (const auto& type : {wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP})
        Bind(type, &CIconButton::OnMouse, this);
    Bind(wxEVT_KEY_UP, &CIconButton::OnKey, this);
    // Skip lets default focus handling continue; the repaint shows the focused look.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        Refresh();
    });
    // Losing the focus also ends the hover highlight.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        EndHover();
    });
}

std::filesystem::path CIconButton::PictureFolder()
{
    const std::filesystem::path& set = PictureFolderSetting();
    // An empty setting means the default folder, so setting an empty path restores it.
    return set.empty() ? Tamrovel::GetProgramFolder() / "SiteComposerRes" : set;
}

void CIconButton::SetPictureFolder(const std::filesystem::path& folder)
{
    PictureFolderSetting() = folder;
}

unsigned long CIconButton::SetBitmaps(unsigned idActive, COLORREF transparentActive, unsigned idNormal,
                                      COLORREF transparentNormal)
{
    // A missing picture is this call's failure result, not a message box of the library.
    const auto load = [](unsigned id) { return Tamrovel::Ui::LoadNumberedPicture(PictureFolder(), id); };
    // idNormal 0 passes an invalid bitmap, which the other overload reads as having no normal
    // picture.
    return SetBitmaps(load(idActive), transparentActive, idNormal ? load(idNormal) : wxBitmap(), transparentNormal);
}

unsigned long CIconButton::SetBitmaps(const wxBitmap& active, COLORREF transparentActive, const wxBitmap& normal,
                                      COLORREF transparentNormal)
{
    // The pictures held so far go first; a failure leaves none.
    m_bitmaps = {};
    // Slot 0 must be usable; an invalid slot 1 only stops the loop. Result 1 is an unusable
    // picture and 2 is a failed mask.
    const unsigned long result = [&]() -> unsigned long {
        const std::array<std::pair<const wxBitmap*, COLORREF>, 2> given = {std::pair{&active, transparentActive},
                                                                           std::pair{&normal, transparentNormal}};
        for (size_t slot = 0; slot < given.size(); ++slot) {
            const wxBitmap& bitmap = *given[slot].first;
            if (slot == 1 && !bitmap.IsOk())
                break;
            if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
                return 1;
            m_bitmaps[slot] = {Masked(bitmap, given[slot].second), given[slot].second};
            if (!m_bitmaps[slot].image.IsOk())
                return 2;
        }
        return 0;
    }();
    // On any failure both slots are cleared, so a good active picture is not kept beside a failed
    // normal one.
    if (result != 0)
        m_bitmaps = {};
    // The best size depends on the active picture, so it is recomputed.
    InvalidateBestSize();
    Refresh();
    return result;
}

void CIconButton::SetCheck(int check, bool repaint)
{
    // Ignored unless check mode is on; any non-zero check is stored as 1.
    if (!m_logic.m_bCheckMode)
        return;
    m_logic.m_nCheck = check != 0 ? 1 : 0;
    if (repaint)
        Refresh();
}

void CIconButton::SetColorPair(CIconButtonLogic::ColorPair pair, COLORREF background, COLORREF text)
{
    m_colors[pair] = {background, text};
    Refresh();
}

const wxBitmap& CIconButton::GetShownBitmap() const
{
    const bool hasNormal = m_bitmaps[1].image.IsOk();
    return m_bitmaps[m_logic.PictureSlot(hasNormal) == CIconButtonLogic::SlotNormal ? 1 : 0].image;
}

bool CIconButton::Enable(bool enable)
{
    // The focus is read before the state changes.
    const bool hadFocus = HasFocus();
    // wxControl::Enable returns false when the state did not change; nothing more is done then.
    if (!wxControl::Enable(enable))
        return false;
    if (!enable) {
        // The focus moves on to the next control, as a disabled button cannot hold it.
        if (hadFocus)
            MoveFocusOn();
        // A press in progress is forgotten, so a later mouse-up gives no click.
        m_logic.m_bHeld = false;
        EndHover();
    }
    return true;
}

void CIconButton::MoveFocusOn()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    const wxWindowList& children = parent->GetChildren();
    auto it = children.Find(this);
    // Walks the siblings that follow this one in child order; if none takes the focus, the parent
    // gets it.
    for (auto next = it ? it->GetNext() : nullptr; next; next = next->GetNext()) {
        wxWindow* window = next->GetData();
        if (window->IsShown() && window->IsEnabled() && window->AcceptsFocus()) {
            window->SetFocus();
            return;
        }
    }
    parent->SetFocus();
}

wxSize CIconButton::DoGetBestSize() const
{
    const wxBitmap& image = m_bitmaps[0].image;
    // Without a picture, 16 by 16 is used for layout.
    const wxSize picture = image.IsOk() ? image.GetSize() : wxSize(16, 16);
    if (GetLabel().empty())
        return picture;
    wxClientDC dc(const_cast<CIconButton*>(this));
    dc.SetFont(GetFont());
    wxCoord width = 0, height = 0;
    dc.GetMultiLineTextExtent(GetLabel(), &width, &height);
    // Width is a 3-pixel margin, the picture, a 3-pixel gap, the text and 8 spare; height is the
    // taller of picture and text plus 8. For example, a 32×32 picture with 60×14 text gives
    // 106×40.
    return wxSize(3 + picture.x + 3 + width + 8, std::max(picture.y, static_cast<int>(height)) + 8);
}

void CIconButton::OnDrawBackground(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Index 0 of a pair is its background.
    dc.SetBrush(wxBrush(FromColorRef(m_colors[m_logic.BackgroundPair()][0])));
    dc.DrawRectangle(rect);
}

void CIconButton::OnDrawBorder(wxDC& dc, const wxRect& rect)
{
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const bool sunken = m_logic.IsPressed();
    dc.SetPen(wxPen(sunken ? shadow : light));
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetLeft(), rect.GetBottom());
    dc.SetPen(wxPen(sunken ? light : shadow));
    // The bottom line runs one pixel past the right edge because DrawLine leaves out its end
    // point.
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
}

void CIconButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Focus and disabled state are refreshed here, so the logic decides by their values at this
    // paint.
    m_logic.m_bFocused = HasFocus();
    m_logic.m_bDisabled = !IsEnabled();
    const wxRect rect = GetClientRect();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    OnDrawBackground(dc, rect);
    if (m_logic.BorderKind() != CIconButtonLogic::NoBorder)
        OnDrawBorder(dc, rect);

    // room starts as the whole rect; PlaceImage narrows it to the space left for the caption.
    const IconRect item{rect.x, rect.y, rect.width, rect.height};
    IconRect room = item;
    const bool hasCaption = !GetLabel().empty();
    const wxBitmap& bitmap = GetShownBitmap();
    if (bitmap.IsOk()) {
        const IconRect image = m_logic.PlaceImage(item, bitmap.GetWidth(), bitmap.GetHeight(), hasCaption, room);
        // Greyed only when disabled and m_bShowDisabledBitmap is set; the last argument draws
        // through the mask.
        const bool greyed = m_logic.m_bDisabled && m_bShowDisabledBitmap;
        dc.DrawBitmap(greyed ? bitmap.ConvertToDisabled() : bitmap, image.x, image.y, true);
    }
    if (hasCaption)
        DrawCaption(dc, room);
}

void CIconButton::DrawCaption(wxDC& dc, const IconRect& room)
{
    dc.SetFont(GetFont());
    // The wrap width is at least 1, so a zero-width room still gives lines.
    const std::vector<wxString> lines = WrapCaption(dc, GetLabel(), std::max(room.width, 1));
    const int lineHeight = dc.GetCharHeight();
    int width = 0;
    for (const wxString& line : lines)
        width = std::max(width, dc.GetTextExtent(line).x);
    const IconRect text = m_logic.PlaceCaption(room, width, lineHeight * static_cast<int>(lines.size()));
    const auto draw = [&](int dx, int dy, const wxColour& colour) {
        dc.SetTextForeground(colour);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int lineWidth = dc.GetTextExtent(lines[i]).x;
            // Each line is centred within the width of the widest line.
            dc.DrawText(lines[i], text.x + dx + (width - lineWidth) / 2, text.y + dy + lineHeight * static_cast<int>(i));
        }
    };
    if (m_logic.m_bDisabled) {
        // Engraved: a light copy one pixel down and right under the shadow-coloured text.
        draw(1, 1, wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT));
        draw(0, 0, wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
    } else {
        // Index 1 of the pair is the text colour.
        draw(0, 0, FromColorRef(m_colors[m_logic.TextPair()][1]));
    }
}

void CIconButton::EndHover()
{
    m_logic.m_bHover = false;
    Refresh();
}

void CIconButton::Click()
{
    // Takes the focus first, then sends wxEVT_BUTTON through the window's own handlers at once.
    SetFocus();
    m_logic.Clicked();
    Refresh();
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

void CIconButton::OnMouse(wxMouseEvent& event)
{
    // A disabled button ignores the mouse entirely, without repainting.
    if (!IsEnabled())
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        // Entering with the mouse button held does not highlight.
        if (!event.LeftIsDown() || m_logic.m_bHeld)
            m_logic.m_bHover = true;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        m_logic.m_bHover = false;
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // A double click counts as a second press, so it gives two clicks.
        m_logic.m_bHeld = true;
        SetFocus();
    } else if (type == wxEVT_LEFT_UP && m_logic.m_bHeld) {
        m_logic.m_bHeld = false;
        // Fires only when released inside the button; releasing outside just ends the press.
        if (GetClientRect().Contains(event.GetPosition()))
            Click();
    }
    Refresh();
}

void CIconButton::OnKey(wxKeyEvent& event)
{
    // Space acts on key release; other keys go on to default handling.
    if (IsEnabled() && event.GetKeyCode() == WXK_SPACE)
        Click();
    else
        event.Skip();
}
