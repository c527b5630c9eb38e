#pragma once
// A flat button that shows a bitmap with one colour made transparent, beside its caption: no frame
// of its own, a raised border while the mouse is over it, a sunken one while pressed; the caption
// is engraved when the button is disabled. The progress page uses five of them, disabled and
// without captions, as step marks drawn in full colour.

#include "sitecomposer/IconButtonLogic.h"

#include <wx/bitmap.h>
#include <wx/control.h>

#include <array>
#include <cstdint>
#include <filesystem>

class CIconButton : public wxControl {
public:
    // Colours as 0x00BBGGRR.
    using COLORREF = std::uint32_t;

    CIconButton(wxWindow* parent, wxWindowID id, const wxSize& size = wxSize(16, 16),
                const wxString& caption = wxString());

    // Pictures by resource number: <number>.png in the program's picture folder; idNormal 0 for none.
    // 0 on success, 1 when a picture cannot be read, 2 when its mask cannot be made; on a failure
    // the button holds no pictures.
    unsigned long SetBitmaps(unsigned idActive, COLORREF transparentActive, unsigned idNormal = 0,
                             COLORREF transparentNormal = 0);
    unsigned long SetBitmaps(const wxBitmap& active, COLORREF transparentActive, const wxBitmap& normal,
                             COLORREF transparentNormal);
    void SetCheckMode(bool on) { m_logic.m_bCheckMode = on; }
    void SetCheck(int check, bool repaint = true);
    int GetCheck() const { return m_logic.m_nCheck; }
    // One colour pair (background, text): active (hover or pressed), normal, focused (background only).
    void SetColorPair(CIconButtonLogic::ColorPair pair, COLORREF background, COLORREF text);
    // The bitmap a drawing shows now (an invalid one when the button holds none).
    const wxBitmap& GetShownBitmap() const;
    const CIconButtonLogic& Logic() const { return m_logic; }

    bool Enable(bool enable = true) override;

    // A disabled button draws its bitmap greyed unless this is false.
    bool m_bShowDisabledBitmap = true;

    // Folder of the numbered pictures: SiteComposerRes beside the program unless set.
    static std::filesystem::path PictureFolder();
    static void SetPictureFolder(const std::filesystem::path& folder);

protected:
    virtual void OnDrawBackground(wxDC& dc, const wxRect& rect);
    virtual void OnDrawBorder(wxDC& dc, const wxRect& rect);
    wxSize DoGetBestSize() const override;

private:
    struct Picture {
        wxBitmap image;
        COLORREF transparent = 0;
    };

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void Click();
    void DrawCaption(wxDC& dc, const IconRect& room);
    void EndHover();
    // To the parent's next control that takes the focus, else to the parent.
    void MoveFocusOn();

    CIconButtonLogic m_logic;
    // Background and text of the pairs, in the order of CIconButtonLogic::ColorPair.
    std::array<std::array<COLORREF, 2>, 3> m_colors{};
    // Slot 1 the active picture, slot 2 the optional normal one.
    std::array<Picture, 2> m_bitmaps;
};
