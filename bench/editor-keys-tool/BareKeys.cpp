// bench-editor-keys-bare PAGE: the peer of bench/editor-keys, a bare WebKit editable page: a wx
// frame holding only a wxWebView (WebKit), the page loaded from its file; then the same design
// mode, caret and typing as CourseStudio's editor gets (KeyTiming.h, the same settings).
#include "KeyTiming.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

class CBareApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc != 2)
            return false;
        // About the size of the design pane in CourseStudio's window on the same display.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare-webkit editor", wxDefaultPosition, wxSize(1100, 800));
        auto* view = wxWebView::New(frame, wxID_ANY, "file://" + argv[1]);
        view->Bind(wxEVT_WEBVIEW_LOADED, [this, view](wxWebViewEvent&) {
            if (!m_bLoaded)
                BenchKeys::TypeIntoPage(view);
            m_bLoaded = true;
        });
        frame->Show();
        return true;
    }

private:
    bool m_bLoaded = false;
};

wxIMPLEMENT_APP(CBareApp);
