/*
 * Helpers and a panel for the project window's panes. PlaceInContainer reparents a pane into a box
 * and keeps it sized to the box's client area. CCaptionedPane paints a border and a caption strip
 * and sizes its single content window to GetContentRect, recomputed on SetContent, ShowFrame and
 * every resize. The two size functions are shared so that other layout code can compute the same
 * content area.
 */
#include "lecturecapture/windows/PaneCaption.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/weakref.h>

namespace Tamrovel::Recorder {

void PlaceInContainer(wxWindow* pane, wxWindow* container)
{
    pane->Reparent(container);
    pane->SetSize(wxRect(wxPoint(0, 0), container->GetClientSize()));
    // The box may outlive the pane: the handler holds it weakly.
    wxWeakRef<wxWindow> weakPane(pane);
    container->Bind(wxEVT_SIZE, [weakPane, container](wxSizeEvent& event) {
        // Skip lets the container's other size handlers run as well.
        event.Skip();
        // Once the pane has been moved to another parent the handler stays bound but does nothing.
        if (weakPane && weakPane->GetParent() == container)
            weakPane->SetSize(wxRect(wxPoint(0, 0), container->GetClientSize()));
    });
    pane->Show();
}

void EnsureImageHandlers()
{
    // All handlers are initialised at once, and only when GIF or PNG is missing.
    if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr || wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxInitAllImageHandlers();
}

int PaneCaptionHeight()
{
    // GTK reports no caption height of its own for child windows; the strip uses a fixed one
    // that fits the caption font.
    return 22;
}

int PaneBorderWidth()
{
    return 2;
}

CCaptionedPane::CCaptionedPane(wxWindow* parent, const wxString& caption)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      m_caption(caption)
{
    // The paint style lets OnPaint clear the whole client area itself through the buffered DC,
    // with no separate background erase.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CCaptionedPane::OnPaint, this);
    Bind(wxEVT_SIZE, &CCaptionedPane::OnSize, this);
}

void CCaptionedPane::SetContent(wxWindow* content)
{
    m_pContent = content;
    if (m_pContent != nullptr)
        m_pContent->SetSize(GetContentRect());
}

void CCaptionedPane::ShowFrame(bool show)
{
    // The content is resized at once, since the frame changes the content rectangle.
    m_bFrame = show;
    if (m_pContent != nullptr)
        m_pContent->SetSize(GetContentRect());
    Refresh();
}

wxRect CCaptionedPane::GetContentRect() const
{
    const wxSize size = GetClientSize();
    if (!m_bFrame)
        return wxRect(0, 0, size.x, size.y);
    const int border = PaneBorderWidth();
    const int caption = PaneCaptionHeight();
    // Example: a 200x150 client gives content at (2,24) of 196x124; max keeps width and height
    // from going negative when the pane is smaller than its frame.
    return wxRect(border, border + caption, std::max(0, size.x - 2 * border), std::max(0, size.y - 2 * border - caption));
}

void CCaptionedPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    if (!m_bFrame)
        return;
    const int border = PaneBorderWidth();
    const int caption = PaneCaptionHeight();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The outline is drawn with the shadow pen; the caption strip is then filled inside the
    // border, from (border, border).
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION)));
    dc.DrawRectangle(border, border, size.x - 2 * border, caption);
    dc.SetFont(GetFont().Bold());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
    const wxSize text = dc.GetTextExtent(m_caption);
    // The caption starts 6 pixels inside the border and is centred vertically in the strip.
    dc.DrawText(m_caption, border + 6, border + (caption - text.y) / 2);
}

void CCaptionedPane::OnSize(wxSizeEvent& event)
{
    if (m_pContent != nullptr)
        m_pContent->SetSize(GetContentRect());
    // Repainting follows every resize, because the caption strip's width follows the pane's.
    Refresh();
    // Skip passes the size event on to the base panel's handling.
    event.Skip();
}

}  // namespace Tamrovel::Recorder
