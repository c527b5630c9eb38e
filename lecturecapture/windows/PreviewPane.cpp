#include "lecturecapture/windows/PreviewPane.h"

#include "lecturecapture/windows/PaneCaption.h"

#include <wx/stattext.h>

// wxWidgets gives no X11 id of a window; GTK's and GDK's own calls do (their libraries come with
// wxWidgets' GTK build), declared here as the C headers do.
extern "C" {
struct _GtkWidget;
struct _GdkWindow;
_GdkWindow* gtk_widget_get_window(_GtkWidget* widget);
unsigned long gdk_x11_window_get_xid(_GdkWindow* window);
int gtk_widget_get_realized(_GtkWidget* widget);
void gtk_widget_realize(_GtkWidget* widget);
}

namespace Tamrovel::Recorder {

wPreview::wPreview(wxWindow* parent) : CCaptionedPane(parent, wxString::FromUTF8("视频预览"))
{
    SetBackgroundColour(*wxBLACK);
    m_pPreviewWindow = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_pPreviewWindow->SetBackgroundColour(*wxBLACK);
    m_pLabelStatus = new wxStaticText(m_pPreviewWindow, wxID_ANY, wxString::FromUTF8(kPreviewLoading),
                                      wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_pLabelStatus->SetForegroundColour(wxColour(192, 192, 192));
    m_pLabelStatus->SetBackgroundColour(*wxBLACK);
    SetContent(m_pPreviewWindow);
    m_pPreviewWindow->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        PlaceLabel();
        event.Skip();
    });
}

void wPreview::ShowInContainer(IProjectWindow& project, wxWindow* container)
{
    m_pProject = &project;
    PlaceInContainer(this, container);
}

void wPreview::SetStatusText(const std::string& text)
{
    m_pLabelStatus->SetLabel(wxString::FromUTF8(text));
    m_pLabelStatus->Show();
    PlaceLabel();
}

void wPreview::HideStatusText()
{
    m_pLabelStatus->Hide();
}

std::string wPreview::GetStatusText() const
{
    return m_pLabelStatus->GetLabel().utf8_string();
}

bool wPreview::IsStatusTextShown() const
{
    return m_pLabelStatus->IsShown();
}

unsigned long wPreview::GetPreviewWindowId() const
{
    return X11WindowId(m_pPreviewWindow);
}

unsigned long X11WindowId(wxWindow* window)
{
    auto* widget = reinterpret_cast<_GtkWidget*>(window->GetHandle());
    if (widget == nullptr)
        return 0;
    if (!gtk_widget_get_realized(widget))
        gtk_widget_realize(widget);
    // The XID call makes the widget's window a native X window of its own when it is not.
    _GdkWindow* native = gtk_widget_get_window(widget);
    return native == nullptr ? 0 : gdk_x11_window_get_xid(native);
}

void wPreview::PlaceLabel()
{
    const wxSize box = m_pPreviewWindow->GetClientSize();
    const int height = m_pLabelStatus->GetBestSize().y;
    m_pLabelStatus->SetSize(0, PreviewLabelTop(box.y, height), box.x, height);
}

}  // namespace Tamrovel::Recorder
