#pragma once
// The right-pane view of ViewKind 0: a section's content in a browser pane, or, when the
// section's open type asks for a new window, in a browser window of our own sized as the open
// type says (the pane then shows the new-window prompt through the frame). An Office document
// shows as the page LibreOffice makes of it; a file the pane cannot show leaves it blank and
// brings up the section's file view.
//
// The frame creates it as the right pane's view for kind 0 and shows a section in it:
//     auto* view = new CShowContentView(splitter, host);   // host: the frame's IViewHost
//     view->ShowNode(node);
// Hiding the view blanks its browser, so a playing medium stops.

#include "coursestudio/OfficePreview.h"
#include "coursestudio/windows/ViewHost.h"
#include "htmlpane/WebBrowser2Ex.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <string>

class CNodeFile;

class CShowContentView : public wxPanel {
public:
    CShowContentView(wxWindow* parent, IViewHost& host);

    void ShowNode(CNodeFile* node);

    // The address a section's content is shown at (a file URL, or the section's outside address).
    static std::string GetContentUrl(const CNodeFile& node);
    // The size of the new window for the open type: screen size for 2, full screen for 3, else
    // the default size.
    static wxRect GetNewWindowRect(int openType, bool& fullScreen);

    Tamrovel::Control::MFC::CWebBrowser2Ex& GetBrowser() { return m_wndBrowser; }
    // The browser window opened last (null when none or closed).
    wxFrame* GetNewWindow() const { return m_newWindow; }

private:
    // The file view of a file section the pane cannot show.
    void ShowFileView(CNodeFile* node);
    void OpenNewWindow(const std::string& url, int openType);
    void OnSize(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);

    IViewHost& m_host;
    COfficePreview m_preview;
    Tamrovel::Control::MFC::CWebBrowser2Ex m_wndBrowser;
    wxWeakRef<wxFrame> m_newWindow;
};
