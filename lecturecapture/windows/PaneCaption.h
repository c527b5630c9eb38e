#pragma once
// What the project window's panes share: being placed into their box, and the caption strip and
// border that the slide pane and the preview pane draw around their content, so that the content
// keeps the 4:3 proportion the project window's layout computes with the same two sizes
// (PaneCaptionHeight, PaneBorderWidth).

#include <wx/panel.h>

namespace Tamrovel::Recorder {

// Makes the pane a child of the box at its top left, filling it now and whenever the box is
// resized while the pane is in it, and shows it.
void PlaceInContainer(wxWindow* pane, wxWindow* container);

// The picture handlers (GIF, PNG, ...) that the pointer pictures need, added once.
void EnsureImageHandlers();

// The height of a pane's caption strip and the width of its border on each side, in pixels.
int PaneCaptionHeight();
int PaneBorderWidth();

// A pane with a caption strip and a border; the content is one child window placed inside them.
class CCaptionedPane : public wxPanel {
public:
    CCaptionedPane(wxWindow* parent, const wxString& caption);

    void SetContent(wxWindow* content);
    // Without the frame the content fills the pane (a full-screen slide show).
    void ShowFrame(bool show);
    bool IsFrameShown() const { return m_bFrame; }
    // The area the content gets, in client pixels.
    wxRect GetContentRect() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString m_caption;
    wxWindow* m_pContent = nullptr;
    bool m_bFrame = true;
};

}  // namespace Tamrovel::Recorder
