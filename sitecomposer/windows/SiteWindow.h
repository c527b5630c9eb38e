#pragma once
// The site window of "查看合成结果": the composed site in a browser pane of ours that reads the
// files of the site's folder only. Its pages come through our own address scheme (CSiteFolder), so
// the frames of the site share one origin and the tree's scripts work as on a web server. Links
// that leave the site open in the desktop's browser.

#include "sitecomposer/SiteFolder.h"

#include "htmlpane/WebBrowser2.h"

#include <wx/dialog.h>

#include <filesystem>
#include <string>

class CSiteWindow : public wxDialog {
public:
    CSiteWindow(wxWindow* parent, const std::filesystem::path& folder);
    ~CSiteWindow() override;

    // Shows <folder>/Index.htm; false when the browser pane could not be made.
    bool OpenIndex();
    // Shows the window beside its caller, which goes on: the window takes the teacher's input even
    // while a modal dialog (the compose wizard) runs, and Escape closes it.
    void ShowModeless();
    CWebBrowser2& Browser() { return m_browser; }
    const CSiteFolder& Site() const { return m_site; }

private:
    void OnNavigating(class wxWebViewEvent& event);
    void OnNewWindow(const std::string& url);

    CSiteFolder m_site;
    CWebBrowser2 m_browser;
};
