/*
 * A thin window that draws the system's splitter bar and turns drags into new left-column widths.
 * A left press records where in the bar the pointer took it and captures the mouse. Each move with
 * the left button down and capture held then reports a width to the callback. Releasing the
 * button, or losing capture, ends the drag.
 */
#include "lecturecapture/windows/ColumnSash.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>

#include <algorithm>

namespace Tamrovel::Recorder {

CColumnSash::CColumnSash(wxWindow* parent, std::function<void(int leftWidth)> onDrag)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      m_onDrag(std::move(onDrag))
{
    SetName("ColumnSash");
    SetCursor(wxCursor(wxCURSOR_SIZEWE));
    Bind(wxEVT_LEFT_DOWN, &CColumnSash::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CColumnSash::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CColumnSash::OnLeftUp, this);
    // A capture taken away (a message box, another program) ends the drag where it stands.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    Bind(wxEVT_PAINT, &CColumnSash::OnPaint, this);
}

int CColumnSash::SashWidth() const
{
    // Never narrower than 4 pixels, even when the renderer reports a thinner sash.
    return std::max(4, wxRendererNative::Get().GetSplitterParams(this).widthSash);
}

void CColumnSash::OnLeftDown(wxMouseEvent& event)
{
    m_grabX = event.GetX();
    if (!HasCapture())
        CaptureMouse();
}

void CColumnSash::OnMotion(wxMouseEvent& event)
{
    // Once capture is gone, later moves report nothing, so a lost capture ends the drag.
    if (!HasCapture() || !event.LeftIsDown())
        return;
    // The width is the pointer's x in the parent minus the grab offset, so the bar's left edge
    // follows the pointer: grabbed at x 2 with the pointer at parent x 302, the left column gets
    // 300.
    const wxPoint inParent = GetParent()->ScreenToClient(ClientToScreen(event.GetPosition()));
    m_onDrag(inParent.x - m_grabX);
}

void CColumnSash::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    event.Skip();
}

void CColumnSash::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxRendererNative::Get().DrawSplitterSash(this, dc, GetClientSize(), 0, wxVERTICAL);
}

}  // namespace Tamrovel::Recorder
