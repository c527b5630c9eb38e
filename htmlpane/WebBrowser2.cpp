#include "htmlpane/WebBrowser2.h"

#include "uikit/UiWait.h"

#include "foundation/ProgramFolder.h"
#include "foundation/StringUtil.h"

#include <string>

#include <glib.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

struct PendingScript {
    bool done = false;
    bool ok = false;
    CScriptValue value;
};

CScriptValue ConvertValue(JSCValue* v)
{
    CScriptValue out;
    if (!v || jsc_value_is_undefined(v))
        return out;
    if (jsc_value_is_null(v)) {
        out.kind = CScriptValue::nullValue;
    } else if (jsc_value_is_boolean(v)) {
        out.kind = CScriptValue::boolValue;
        out.flag = jsc_value_to_boolean(v);
    } else if (jsc_value_is_number(v)) {
        out.kind = CScriptValue::numberValue;
        out.number = jsc_value_to_double(v);
    } else if (jsc_value_is_string(v)) {
        out.kind = CScriptValue::stringValue;
        char* s = jsc_value_to_string(v);
        out.text = s ? s : "";
        g_free(s);
    } else if (jsc_value_is_array(v)) {
        out.kind = CScriptValue::arrayValue;
        JSCValue* length = jsc_value_object_get_property(v, "length");
        const int n = length ? jsc_value_to_int32(length) : 0;
        if (length)
            g_object_unref(length);
        for (int i = 0; i < n; ++i) {
            JSCValue* item = jsc_value_object_get_property_at_index(v, static_cast<guint>(i));
            out.items.push_back(ConvertValue(item));
            if (item)
                g_object_unref(item);
        }
    }
    return out;
}

template <JSCValue* (*Finish)(WebKitWebView*, GAsyncResult*, GError**)>
void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<std::shared_ptr<PendingScript>> holder(static_cast<std::shared_ptr<PendingScript>*>(data));
    PendingScript& state = **holder;
    GError* error = nullptr;
    JSCValue* value = Finish(WEBKIT_WEB_VIEW(source), result, &error);
    state.done = true;
    state.ok = value != nullptr;
    if (value) {
        state.value = ConvertValue(value);
        g_object_unref(value);
    }
    if (error)
        g_error_free(error);
}

std::string ValidUtf8(const std::string& text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    char* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

// WebKit passes no lists into a function call: a list goes as JSON text.
std::string JsonList(const std::vector<std::string>& list)
{
    std::string out = "[";
    for (const auto& item : list) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        for (char c : ValidUtf8(item)) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (u < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", u);
                out += esc;
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out + "]";
}

GVariant* MakeArguments(const ScriptArguments& args)
{
    if (args.empty())
        return nullptr;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : args) {
        GVariant* v = nullptr;
        if (const auto* s = std::get_if<std::string>(&value)) {
            v = g_variant_new_string(ValidUtf8(*s).c_str());
        } else if (const auto* i = std::get_if<int>(&value)) {
            v = g_variant_new_int32(*i);
        } else if (const auto* b = std::get_if<bool>(&value)) {
            // WebKit passes no booleans into a function call; 1 and 0 test the same in a script.
            v = g_variant_new_int32(*b ? 1 : 0);
        } else {
            v = g_variant_new_string(JsonList(std::get<std::vector<std::string>>(value)).c_str());
        }
        g_variant_builder_add(&builder, "{sv}", name.c_str(), v);
    }
    return g_variant_builder_end(&builder);
}

bool IsTagEnd(char c)
{
    return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/';
}

WebKitWebView* NativeView(wxWebView* view)
{
    return view ? WEBKIT_WEB_VIEW(view->GetNativeBackend()) : nullptr;
}

std::string ViewUri(WebKitWebView* view)
{
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri ? uri : "";
}

std::string Unescaped(const std::string& uri)
{
    char* plain = g_uri_unescape_string(uri.c_str(), nullptr);
    std::string out = plain ? plain : uri;
    g_free(plain);
    return out;
}

// An address that differs from the shown one only after its "#": WebKit scrolls the page to the
// anchor without a load, so no end of a load will come.
bool IsJumpWithinPage(const std::string& current, const std::string& target)
{
    const size_t hash = target.find('#');
    if (hash == std::string::npos || current.empty())
        return false;
    return Unescaped(current.substr(0, current.find('#'))) == Unescaped(target.substr(0, hash));
}

// The address as a reader knows it: a file's path, anything else unescaped.
std::string ReadableAddress(const std::string& address)
{
    if (char* file = g_filename_from_uri(address.c_str(), nullptr, nullptr)) {
        std::string path = file;
        g_free(file);
        return ValidUtf8(path);
    }
    return ValidUtf8(Unescaped(address));
}

// WebKit's composited drawing leaves the area of a closed dialog or tip unpainted on desktops
// without a compositor, and course pages need none of its effects. The engine reads the switch when
// its first view is made; it is set while the program starts, before any thread could read the
// environment meanwhile.
[[maybe_unused]] const bool g_plainDrawing = g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);

}  // namespace

// WebKit's load signals, handed to the pane they were connected for.
struct CWebKitLoadSignals {
    static gboolean Decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer pane)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            if (!webkit_navigation_action_is_redirect(action))
                static_cast<CWebBrowser2*>(pane)->m_strDecidedUri = webkit_uri_request_get_uri(
                    webkit_navigation_action_get_request(action));
        }
        return FALSE;
    }
    static void Changed(WebKitWebView*, WebKitLoadEvent event, gpointer pane)
    {
        if (event == WEBKIT_LOAD_STARTED)
            static_cast<CWebBrowser2*>(pane)->OnLoadStarted();
        else if (event == WEBKIT_LOAD_FINISHED)
            static_cast<CWebBrowser2*>(pane)->OnLoadFinished();
    }
    static gboolean Failed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error, gpointer pane)
    {
        return static_cast<CWebBrowser2*>(pane)->OnLoadFailed(address, error);
    }
};

std::string LoadErrorNotice(const std::string& failedAddress)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>无法显示网页</title></head>"
           "<body style=\"font-family: sans-serif; margin: 2em; color: #333\"><h3>无法显示网页</h3>"
           "<p>网页不存在，或者暂时无法打开：</p><p style=\"word-break: break-all\">" +
           Tamrovel::EscapeHtml(ReadableAddress(failedAddress)) + "</p></body></html>";
}

std::string WithScriptsBlocked(std::string html)
{
    const std::string lower = Tamrovel::ToLowerAscii(html);
    size_t at = std::string::npos;
    for (const char* tag : {"<head", "<html"}) {
        const size_t length = std::char_traits<char>::length(tag);
        for (size_t pos = lower.find(tag); pos != std::string::npos; pos = lower.find(tag, pos + 1)) {
            if (pos + length < lower.size() && IsTagEnd(lower[pos + length])) {
                const size_t end = lower.find('>', pos);
                at = end == std::string::npos ? std::string::npos : end + 1;
                break;
            }
        }
        if (at != std::string::npos)
            break;
    }
    if (at == std::string::npos) {
        const size_t doctype = lower.find("<!doctype");
        const size_t end = doctype == std::string::npos ? std::string::npos : lower.find('>', doctype);
        at = end == std::string::npos ? 0 : end + 1;
    }
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) on a chain of + here.
    std::string policy = "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\" id=\"";
    policy += kNoScriptsPolicyId;
    policy += "\">";
    html.insert(at, policy);
    return html;
}

std::string DeclaredCharset(const std::string& html)
{
    // Where a browser looks for it: the start of the page.
    const std::string lower = Tamrovel::ToLowerAscii(std::string_view(html).substr(0, 4096));
    for (size_t pos = lower.find("charset"); pos != std::string::npos; pos = lower.find("charset", pos + 1)) {
        size_t at = pos + 7;
        while (at < lower.size() && (lower[at] == ' ' || lower[at] == '\t'))
            ++at;
        if (at >= lower.size() || lower[at] != '=')
            continue;
        ++at;
        while (at < lower.size() && (lower[at] == ' ' || lower[at] == '"' || lower[at] == '\''))
            ++at;
        size_t end = at;
        while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' ||
                                      lower[end] == '_' || lower[end] == '.' || lower[end] == ':'))
            ++end;
        if (end > at)
            return lower.substr(at, end - at);
    }
    return "";
}

CWebBrowser2::CWebBrowser2() = default;

CWebBrowser2::~CWebBrowser2()
{
    DestroyWindow();
}

const std::string& CWebBrowser2::GetClsid()
{
    static const std::string clsid = "{8856F961-340A-11D0-A96B-00C04FD705A2}";
    return clsid;
}

bool CWebBrowser2::Create(const char*, const char*, long, const wxRect& rect, wxWindow* parent, int id, void*)
{
    return DoCreate(rect, parent, id);
}

bool CWebBrowser2::Create(const char*, long, const wxRect& rect, wxWindow* parent, int id, const char*, bool, const char*)
{
    return DoCreate(rect, parent, id);
}

bool CWebBrowser2::DoCreate(const wxRect& rect, wxWindow* parent, int id)
{
    DestroyWindow();
    if (!parent || !wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        return false;
    wxWebView* view = wxWebView::New(wxWebViewBackendDefault);
    if (!view)
        return false;
    if (!view->Create(parent, id, wxWebViewDefaultURLStr, rect.GetPosition(), rect.GetSize())) {
        delete view;
        return false;
    }
    m_pView = view;
    ResetLoads();
    // The window's own first page is on its way.
    AwaitRequest();
    m_pView->EnableContextMenu(true);
    ApplySettings();
    WebKitWebView* native = NativeView(m_pView);
    g_signal_connect(native, "decide-policy", G_CALLBACK(CWebKitLoadSignals::Decide), this);
    g_signal_connect(native, "load-changed", G_CALLBACK(CWebKitLoadSignals::Changed), this);
    g_signal_connect(native, "load-failed", G_CALLBACK(CWebKitLoadSignals::Failed), this);
    m_pView->Bind(wxEVT_DESTROY, &CWebBrowser2::OnViewDestroyed, this);
    m_pView->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowser2::OnNewWindow, this);
    return true;
}

void CWebBrowser2::DestroyWindow()
{
    if (!m_pView)
        return;
    wxWebView* view = m_pView;
    g_signal_handlers_disconnect_by_data(NativeView(view), this);
    view->Unbind(wxEVT_DESTROY, &CWebBrowser2::OnViewDestroyed, this);
    view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowser2::OnNewWindow, this);
    m_pView = nullptr;
    ResetLoads();
    view->Destroy();
}

void CWebBrowser2::OnViewDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == m_pView) {
        // The parent took the window with it.
        g_signal_handlers_disconnect_by_data(NativeView(m_pView), this);
        m_pView = nullptr;
        ResetLoads();
    }
}

void CWebBrowser2::ResetLoads()
{
    m_bDocument = false;
    m_bAwaiting = false;
    m_bNoticeAsked = false;
    m_bLoading = false;
    m_bLoadCancelled = false;
    m_strDecidedUri.clear();
    m_strLoadUri.clear();
}

void CWebBrowser2::AwaitRequest()
{
    // Right after the request WebKit gives its address in its own spelling, which its
    // navigation decision for the request repeats.
    m_bAwaiting = true;
    m_bNoticeAsked = false;
    m_strAwaitedUri = ViewUri(NativeView(m_pView));
}

void CWebBrowser2::OnLoadStarted()
{
    m_bLoading = true;
    m_bLoadCancelled = false;
    // A load is known by the address WebKit decided to navigate to just before it started:
    // its view's address may still be the previous one's at this point. The notice of a failed
    // load asks for no decision.
    if (m_bNoticeAsked)
        m_strLoadUri = m_strAwaitedUri;
    else
        m_strLoadUri = m_strDecidedUri.empty() ? ViewUri(NativeView(m_pView)) : m_strDecidedUri;
    m_bNoticeAsked = false;
    m_strDecidedUri.clear();
}

void CWebBrowser2::OnLoadFinished()
{
    m_bLoading = false;
    m_bDocument = true;
    // A load asked for before the awaited one, or cut short by it (cancelled), does not end
    // the wait, nor does a failed one whose notice is on its way.
    if (m_bAwaiting && !m_bLoadCancelled && m_strLoadUri == m_strAwaitedUri)
        m_bAwaiting = false;
    if (m_onNavigateComplete)
        m_onNavigateComplete(GetLocationURL());
}

bool CWebBrowser2::OnLoadFailed(const char* failedAddress, const GError* error)
{
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        m_bLoadCancelled = true;
        return false;
    }
    // A download, or a plug-in that takes the load over, is no failure to show.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD))
        return false;
    // The notice of a load that a newer request has already replaced would replace that
    // request's page in turn: only the newest load gets one.
    if (!m_bAwaiting || m_strLoadUri == m_strAwaitedUri) {
        const std::string address = failedAddress ? failedAddress : "";
        m_bLoadCancelled = true;
        webkit_web_view_load_alternate_html(NativeView(m_pView), LoadErrorNotice(address).c_str(), address.c_str(),
                                            nullptr);
        AwaitRequest();
        m_bNoticeAsked = true;
    }
    return true;
}

void CWebBrowser2::SetPageScripts(bool on)
{
    m_bPageScripts = on;
    ApplySettings();
}

void CWebBrowser2::SetFileAccessFromFiles(bool on)
{
    m_bFileAccess = on;
    ApplySettings();
}

void CWebBrowser2::ApplySettings()
{
    WebKitWebView* native = NativeView(m_pView);
    if (!native)
        return;
    WebKitSettings* settings = webkit_web_view_get_settings(native);
    webkit_settings_set_enable_javascript_markup(settings, m_bPageScripts);
    webkit_settings_set_default_charset(settings, kDefaultPageCharset);
    webkit_settings_set_allow_file_access_from_file_urls(settings, m_bFileAccess);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
}

void CWebBrowser2::SetNavigateCompleteHandler(std::function<void(const std::string&)> handler)
{
    m_onNavigateComplete = std::move(handler);
}

void CWebBrowser2::SetNewWindowHandler(std::function<void(const std::string&)> handler)
{
    m_onNewWindow = std::move(handler);
}

void CWebBrowser2::OnNewWindow(wxWebViewEvent& event)
{
    if (m_onNewWindow)
        m_onNewWindow(event.GetURL().utf8_string());
}

void CWebBrowser2::GoBack()
{
    if (m_pView && m_pView->CanGoBack())
        m_pView->GoBack();
}

void CWebBrowser2::GoForward()
{
    if (m_pView && m_pView->CanGoForward())
        m_pView->GoForward();
}

void CWebBrowser2::GoHome()
{
    Navigate("about:blank");
}

void CWebBrowser2::GoSearch()
{
    Navigate("about:blank");
}

void CWebBrowser2::Navigate(const std::string& url)
{
    if (!m_pView)
        return;
    m_strLoading = url;
    // A local path is taken as the file it names, as the control took it.
    std::string address = url;
    if (!url.empty() && url.front() == '/') {
        if (char* uri = g_filename_to_uri(url.c_str(), nullptr, nullptr)) {
            address = uri;
            g_free(uri);
        }
    }
    if (!m_bPageScripts && LoadFileWithoutScripts(address)) {
        AwaitRequest();
        return;
    }
    // Pages from elsewhere lose their script markup when scripts are off.
    SetScriptMarkup(m_bPageScripts);
    // A jump to an anchor of the shown page scrolls it without a load of WebKit's.
    const bool jump = m_bDocument && !GetBusy() && IsJumpWithinPage(GetLocationURL(), address);
    m_pView->LoadURL(wxString::FromUTF8(address));
    if (!jump)
        AwaitRequest();
}

void CWebBrowser2::SetScriptMarkup(bool on)
{
    if (WebKitWebView* native = NativeView(m_pView))
        webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(native), on);
}

bool CWebBrowser2::LoadFileWithoutScripts(const std::string& address)
{
    if (!Tamrovel::StartsWithNoCase(address, "file:"))
        return false;
    char* file = g_filename_from_uri(address.substr(0, address.find_first_of("?#")).c_str(), nullptr, nullptr);
    if (!file)
        return false;
    gchar* contents = nullptr;
    gsize length = 0;
    const bool read = g_file_get_contents(file, &contents, &length, nullptr);
    g_free(file);
    if (!read)
        return false;
    const std::string page = WithScriptsBlocked(std::string(contents, length));
    g_free(contents);
    // WebKit takes bytes handed to it as UTF-8 unless told: the page's own declaration tells,
    // else the panes' default.
    std::string charset = DeclaredCharset(page);
    if (charset.empty())
        charset = kDefaultPageCharset;
    // The page keeps its scripts, handlers and script links in the document, so that nothing of
    // them is lost when it is saved; the policy keeps them from running.
    SetScriptMarkup(true);
    GBytes* bytes = g_bytes_new(page.data(), page.size());
    webkit_web_view_load_bytes(NativeView(m_pView), bytes, "text/html", charset.c_str(), address.c_str());
    g_bytes_unref(bytes);
    return true;
}

void CWebBrowser2::Refresh()
{
    Refresh2(0);
}

void CWebBrowser2::Refresh2(int level)
{
    if (!m_pView)
        return;
    // Without page scripts a file is read again the way Navigate reads it; a plain reload would
    // run its scripts.
    if (m_bPageScripts || !LoadFileWithoutScripts(GetLocationURL())) {
        SetScriptMarkup(m_bPageScripts);
        m_pView->Reload(level >= 3 ? wxWEBVIEW_RELOAD_NO_CACHE : wxWEBVIEW_RELOAD_DEFAULT);
    }
    AwaitRequest();
}

void CWebBrowser2::Stop()
{
    if (!m_pView)
        return;
    m_bAwaiting = false;
    m_pView->Stop();
}

std::string CWebBrowser2::GetType() const
{
    return GetDocument() ? "HTML Document" : "";
}

long CWebBrowser2::GetLeft() const
{
    return m_pView ? m_pView->GetPosition().x : 0;
}
void CWebBrowser2::SetLeft(long value)
{
    if (m_pView)
        m_pView->Move(static_cast<int>(value), m_pView->GetPosition().y);
}
long CWebBrowser2::GetTop() const
{
    return m_pView ? m_pView->GetPosition().y : 0;
}
void CWebBrowser2::SetTop(long value)
{
    if (m_pView)
        m_pView->Move(m_pView->GetPosition().x, static_cast<int>(value));
}
long CWebBrowser2::GetWidth() const
{
    return m_pView ? m_pView->GetSize().x : 0;
}
void CWebBrowser2::SetWidth(long value)
{
    if (m_pView)
        m_pView->SetSize(static_cast<int>(value), m_pView->GetSize().y);
}
long CWebBrowser2::GetHeight() const
{
    return m_pView ? m_pView->GetSize().y : 0;
}
void CWebBrowser2::SetHeight(long value)
{
    if (m_pView)
        m_pView->SetSize(m_pView->GetSize().x, static_cast<int>(value));
}

std::string CWebBrowser2::GetLocationName() const
{
    return m_pView ? m_pView->GetCurrentTitle().utf8_string() : "";
}

std::string CWebBrowser2::GetLocationURL() const
{
    return m_pView ? m_pView->GetCurrentURL().utf8_string() : "";
}

bool CWebBrowser2::GetBusy() const
{
    return m_pView && (m_bAwaiting || m_bLoading);
}

long CWebBrowser2::GetReadyState() const
{
    if (!m_pView)
        return READYSTATE_UNINITIALIZED;
    return GetDocument() && !GetBusy() ? READYSTATE_COMPLETE : READYSTATE_LOADING;
}

bool CWebBrowser2::GetVisible() const
{
    return m_pView && m_pView->IsShown();
}

void CWebBrowser2::SetVisible(bool value)
{
    if (m_pView)
        m_pView->Show(value);
}

long CWebBrowser2::FrameFlag(int dispatchId) const
{
    const auto it = m_frameFlags.find(dispatchId);
    return it == m_frameFlags.end() ? 0 : it->second;
}

std::string CWebBrowser2::GetProperty_(const std::string& name) const
{
    const auto it = m_properties.find(name);
    return it == m_properties.end() ? "" : it->second;
}

wxWindow* CWebBrowser2::GetParent() const
{
    return m_pView ? m_pView->GetParent() : nullptr;
}

wxWindow* CWebBrowser2::GetApplication() const
{
    return m_pView ? wxGetTopLevelParent(m_pView) : nullptr;
}

long CWebBrowser2::GetHwnd() const
{
    return m_pView ? m_pView->GetId() : 0;
}

std::string CWebBrowser2::GetFullName() const
{
    return Tamrovel::GetModuleFilePath().string();
}

std::string CWebBrowser2::GetPath() const
{
    return Tamrovel::GetProgramFolder().string();
}

long CWebBrowser2::QueryStatusWB(long command) const
{
    if (!m_pView)
        return 0;
    switch (command) {
    case OLECMDID_SAVEAS:
    case OLECMDID_PRINT:
    case OLECMDID_SELECTALL:
    case OLECMDID_REFRESH:
    case OLECMDID_STOP:
        return OLECMDF_SUPPORTED | OLECMDF_ENABLED;
    case OLECMDID_CUT:
        return OLECMDF_SUPPORTED | (m_pView->CanCut() ? OLECMDF_ENABLED : 0);
    case OLECMDID_COPY:
        return OLECMDF_SUPPORTED | (m_pView->CanCopy() ? OLECMDF_ENABLED : 0);
    case OLECMDID_PASTE:
        return OLECMDF_SUPPORTED | (m_pView->CanPaste() ? OLECMDF_ENABLED : 0);
    case OLECMDID_UNDO:
        return OLECMDF_SUPPORTED | (m_pView->CanUndo() ? OLECMDF_ENABLED : 0);
    case OLECMDID_REDO:
        return OLECMDF_SUPPORTED | (m_pView->CanRedo() ? OLECMDF_ENABLED : 0);
    default:
        return 0;
    }
}

void CWebBrowser2::ExecWB(long command, long)
{
    if (!m_pView)
        return;
    switch (command) {
    case OLECMDID_SAVEAS:
        OnSaveAsCommand();
        break;
    case OLECMDID_PRINT:
        m_pView->Print();
        break;
    case OLECMDID_CUT:
        m_pView->Cut();
        break;
    case OLECMDID_COPY:
        m_pView->Copy();
        break;
    case OLECMDID_PASTE:
        m_pView->Paste();
        break;
    case OLECMDID_UNDO:
        m_pView->Undo();
        break;
    case OLECMDID_REDO:
        m_pView->Redo();
        break;
    case OLECMDID_SELECTALL:
        m_pView->SelectAll();
        break;
    case OLECMDID_REFRESH:
        Refresh();
        break;
    case OLECMDID_STOP:
        Stop();
        break;
    default:
        break;
    }
}

bool CWebBrowser2::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return Tamrovel::Ui::WaitWithEvents(done, limit);
}

bool CWebBrowser2::WaitForLoad()
{
    wxBusyCursor busy;
    const bool loaded = WaitUntil([this] { return !m_pView || GetReadyState() == READYSTATE_COMPLETE; }, m_waitLimit);
    SetWaitExpired(loaded ? ""
                          : Tamrovel::FormatText("页面在 %ld 毫秒内未载入完成：%s",
                                                 static_cast<long>(m_waitLimit.count()), m_strLoading.c_str()));
    return loaded && m_pView != nullptr;
}

bool CWebBrowser2::Evaluate(const std::string& body, const ScriptArguments& args, const char* world, bool asFunction,
                            CScriptValue* result)
{
    WebKitWebView* native = NativeView(m_pView);
    if (!native || !GetDocument())
        return false;
    auto state = std::make_shared<PendingScript>();
    GCancellable* cancel = g_cancellable_new();
    const std::string code = ValidUtf8(body);
    if (asFunction) {
        webkit_web_view_call_async_javascript_function(
            native, code.c_str(), -1, MakeArguments(args), world, nullptr, cancel,
            OnScriptDone<webkit_web_view_call_async_javascript_function_finish>,
            new std::shared_ptr<PendingScript>(state));
    } else {
        webkit_web_view_evaluate_javascript(native, code.c_str(), -1, world, nullptr, cancel,
                                            OnScriptDone<webkit_web_view_evaluate_javascript_finish>,
                                            new std::shared_ptr<PendingScript>(state));
    }
    const bool finished = WaitUntil([&state] { return state->done; }, m_waitLimit);
    SetWaitExpired(
        finished ? "" : Tamrovel::FormatText("页面脚本在 %ld 毫秒内未运行完成", static_cast<long>(m_waitLimit.count())));
    if (!finished)
        g_cancellable_cancel(cancel);
    g_object_unref(cancel);
    if (!finished || !state->ok)
        return false;
    if (result)
        *result = std::move(state->value);
    return true;
}

bool CWebBrowser2::CallScript(const std::string& body, const ScriptArguments& args, CScriptValue* result)
{
    return Evaluate(body, args, "tamrovel", true, result);
}

bool CWebBrowser2::RunPageScript(const std::string& code, CScriptValue* result)
{
    return Evaluate(code, {}, nullptr, false, result);
}
