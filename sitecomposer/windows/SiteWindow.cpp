/*
 * Shows a composed site in a dialog's web pane, serving its files through a custom URI scheme
 * registered on the pane's WebKit context. Each window gets a host of its own from NextHost and
 * enters itself in a process-wide map under its site's root address while it lives.
 * ServeSiteRequest walks that map to find the window whose site claims a requested address, and
 * streams the resolved file back. Navigation and new-window requests are filtered so that only
 * site addresses and about: pages load in the pane, and the outside links among the rest go to the
 * desktop's browser.
 */
#include "sitecomposer/windows/SiteWindow.h"

#include "desktop/FileType.h"
#include "uikit/ProgramWindows.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <map>

namespace {

// The open site windows by their address; the scheme's requests come to the UI thread.
std::map<std::string, CSiteWindow*>& OpenSites()
{
    // Filled by the CSiteWindow constructor and emptied by its destructor, so a request for a
    // closed window's address finds no entry and is refused.
    static std::map<std::string, CSiteWindow*> sites;
    return sites;
}

void Refuse(WebKitURISchemeRequest* request, const std::string& reason)
{
    // Every failure, whatever its cause, reaches the pane as a file that does not exist, carrying
    // the reason text.
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, reason.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Serves one request of the scheme from the folder of the site its host names.
void ServeSiteRequest(WebKitURISchemeRequest* request, gpointer)
{
    const std::string url = webkit_uri_scheme_request_get_uri(request);
    for (const auto& [address, window] : OpenSites()) {
        const CSiteFolder& site = window->Site();
        if (!site.IsSiteUrl(url))
            continue;
        std::filesystem::path file;
        std::string reason;
        if (!site.Resolve(url, file, reason)) {
            Refuse(request, reason);
            return;
        }
        GFile* gfile = g_file_new_for_path(file.c_str());
        GError* error = nullptr;
        // A stream, not the whole file in memory: a site may carry large videos.
        GFileInputStream* stream = g_file_read(gfile, nullptr, &error);
        g_object_unref(gfile);
        if (!stream) {
            Refuse(request, error ? error->message : url);
            if (error)
                g_error_free(error);
            return;
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // When the size cannot be read the length goes as -1, which WebKit takes as unknown, and
        // the stream is still served.
        webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), ec ? -1 : static_cast<gint64>(size),
                                         CSiteFolder::MimeTypeOf(file).c_str());
        g_object_unref(stream);
        return;
    }
    Refuse(request, "没有打开此网站：" + url);
}

// The scheme is registered once on the web context the panes use.
void RegisterScheme(WebKitWebView* view)
{
    static bool registered = false;
    // The static flag makes later windows skip registration; a null view leaves it unset, so a
    // later window can still register.
    if (registered || !view)
        return;
    webkit_web_context_register_uri_scheme(webkit_web_view_get_context(view), CSiteFolder::Scheme, ServeSiteRequest,
                                           nullptr, nullptr);
    registered = true;
}

std::string NextHost()
{
    // Counts up for the life of the process: the first window gets host site1, the next site2, so
    // no two windows share an address.
    static int count = 0;
    return "site" + std::to_string(++count);
}

bool IsOutsideLink(const std::string& url)
{
    for (const char* scheme : {"http:", "https:", "mailto:", "ftp:"}) {
        if (url.rfind(scheme, 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

CSiteWindow::CSiteWindow(wxWindow* parent, const std::filesystem::path& folder)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("查看合成结果"), wxDefaultPosition, wxSize(1100, 760),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      m_site(folder, NextHost())
{
    // Entered before the browser exists, under the root address, which is the same key the
    // destructor erases.
    OpenSites()[m_site.UrlOf("")] = this;
    // Escape closes the window wherever the focus is, the site's pages included.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Close();
        else
            event.Skip();
    });
    m_browser.SetNewWindowHandler([this](const std::string& url) { OnNewWindow(url); });
    if (m_browser.Create("查看合成结果", 0, wxRect(wxPoint(0, 0), GetClientSize()), this, wxID_ANY)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_browser.GetWebView(), 1, wxEXPAND);
        SetSizer(sizer);
        RegisterScheme(WEBKIT_WEB_VIEW(m_browser.GetWebView()->GetNativeBackend()));
        m_browser.GetWebView()->Bind(wxEVT_WEBVIEW_NAVIGATING, &CSiteWindow::OnNavigating, this);
    }
}

CSiteWindow::~CSiteWindow()
{
    OpenSites().erase(m_site.UrlOf(""));
}

bool CSiteWindow::OpenIndex()
{
    if (!m_browser.IsWindow())
        return false;
    m_browser.Navigate(m_site.UrlOf("Index.htm"));
    return true;
}

void CSiteWindow::ShowModeless()
{
    // Usable beside the wizard.
    Tamrovel::Ui::KeepOutOfModalGrab(this);
    Show();
    Raise();
}

void CSiteWindow::OnNavigating(wxWebViewEvent& event)
{
    const std::string url = event.GetURL().utf8_string();
    // Frames start blank; everything else stays inside the site.
    if (m_site.IsSiteUrl(url) || url.rfind("about:", 0) == 0)
        return;
    event.Veto();
    if (IsOutsideLink(url))
        Tamrovel::OpenWebAddress(url);
}

void CSiteWindow::OnNewWindow(const std::string& url)
{
    if (m_site.IsSiteUrl(url))
        m_browser.Navigate(url);
    else if (IsOutsideLink(url))
        Tamrovel::OpenWebAddress(url);
}
