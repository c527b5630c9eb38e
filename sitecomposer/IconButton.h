#pragma once
// A flat button that shows a bitmap with one colour made transparent: no frame of its own, a
// raised border while the mouse is over it, a sunken one while pressed. The progress page uses
// five of them, disabled, as step marks drawn in full colour.

#include <wx/bitmap.h>
#include <wx/control.h>

#include <cstdint>
#include <filesystem>

class CIconButton : public wxControl {
public:
    // Colours as 0x00BBGGRR.
    using COLORREF = std::uint32_t;

    CIconButton(wxWindow* parent, wxWindowID id, const wxSize& size = wxSize(16, 16));

    // Pictures by resource number: <number>.png in the program's picture folder; idNormal 0 for none.
    // 0 on success, 1 when a picture cannot be read, 2 when its mask cannot be made.
    unsigned long SetBitmaps(unsigned idActive, COLORREF transparentActive, unsigned idNormal = 0,
                             COLORREF transparentNormal = 0);
    unsigned long SetBitmaps(const wxBitmap& active, COLORREF transparentActive, const wxBitmap& normal,
                             COLORREF transparentNormal);
    void SetCheckMode(bool on) { m_bCheckMode = on; }
    void SetCheck(int check, bool repaint = true);
    int GetCheck() const { return m_nCheck; }
    // The bitmap drawn now (the active one, or the normal one when set and the mouse is away).
    const wxBitmap& GetShownBitmap() const;

    // A disabled button draws its bitmap greyed unless this is false.
    bool m_bShowDisabledBitmap = true;

    // Folder of the numbered pictures: SiteComposerRes beside the program unless set.
    static std::filesystem::path PictureFolder();
    static void SetPictureFolder(const std::filesystem::path& folder);

protected:
    virtual void OnDrawBackground(wxDC& dc, const wxRect& rect);
    virtual void OnDrawBorder(wxDC& dc, const wxRect& rect);
    wxSize DoGetBestSize() const override { return wxSize(16, 16); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    bool m_bHover = false;
    bool m_bPressed = false;
    bool m_bCheckMode = false;
    int m_nCheck = 0;
    wxBitmap m_active;
    wxBitmap m_normal;
};
