#include "htmlpane/WebBrowser2.h"

#include "htmlpane/WebEngine.h"

#include "uikit/ProgramModule.h"
#include "uikit/UiWait.h"

#include "foundation/PageBound.h"
#include "foundation/PageText.h"
#include "foundation/ProgramFolder.h"
#include "foundation/StringUtil.h"

#include <string>

#include <glib.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

bool IsTagEnd(char c)
{
    return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/';
}

// The engine module's entry, loaded from the program folder with the first window of any pane.
MakeWebEngineViewFunction WebEngineFactory()
{
    static const auto factory = reinterpret_cast<MakeWebEngineViewFunction>(
        Tamrovel::Ui::FindModuleEntry(kWebEngineModuleName, kMakeWebEngineViewSymbol));
    return factory;
}

constexpr const char* kBlankPage = "about:blank";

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

}  // namespace

// What the engine tells the pane, handed to it.
struct CWebBrowser2::CEngineEvents final : CWebEngineClient {
    explicit CEngineEvents(CWebBrowser2& pane) : m_pane(pane) {}
    void OnNavigationDecided(const std::string& uri) override { m_pane.m_strDecidedUri = uri; }
    void OnLoadStarted() override { m_pane.OnLoadStarted(); }
    void OnLoadFinished() override { m_pane.OnLoadFinished(); }
    bool OnLoadFailed(const std::string& address, LoadFailure failure) override
    {
        return m_pane.OnLoadFailed(address, failure == LoadFailure::cancelled, failure == LoadFailure::handedOver);
    }
    bool OnDocumentNotShown(const std::string& address) override { return m_pane.OnDocumentNotShown(address); }
    void OnNewWindow(const std::string& url) override
    {
        if (m_pane.m_onNewWindow)
            m_pane.m_onNewWindow(url);
    }
    void OnViewDestroyed() override
    {
        m_pane.m_pEngine.reset();
        m_pane.m_pView = nullptr;
        m_pane.ResetLoads();
    }

    CWebBrowser2& m_pane;
};

std::string PageNotShownNotice(const std::string& why)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>无法显示网页</title></head>"
           "<body style=\"font-family: sans-serif; margin: 2em; color: #333\"><h3>无法显示网页</h3>"
           "<p style=\"overflow-wrap: anywhere\">" +
           Tamrovel::EscapeHtml(why) + "，这里不显示它。</p></body></html>";
}

std::string PageTooLargeNotice(const std::filesystem::path& page, std::uintmax_t bytes)
{
    return PageNotShownNotice(Tamrovel::PageTooLargeText(page, bytes));
}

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

CWebBrowser2::CWebBrowser2() : m_pEvents(std::make_unique<CEngineEvents>(*this)) {}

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
    if (!parent)
        return false;
    const MakeWebEngineViewFunction make = WebEngineFactory();
    if (!make)
        return false;
    m_pEngine.reset(make(parent, id, rect.GetPosition(), rect.GetSize(), m_pEvents.get()));
    if (!m_pEngine)
        return false;
    m_pView = m_pEngine->GetWindow();
    ResetLoads();
    // The window's own first page is on its way.
    AwaitRequest();
    ApplySettings();
    return true;
}

void CWebBrowser2::DestroyWindow()
{
    m_pView = nullptr;
    ResetLoads();
    m_pEngine.reset();
}

wxWebView* CWebBrowser2::GetWebView() const
{
    return static_cast<wxWebView*>(m_pView);
}

std::string CWebBrowser2::EngineUri() const
{
    return m_pEngine ? m_pEngine->GetUri() : "";
}

void CWebBrowser2::ResetLoads()
{
    m_strNotShown.clear();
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
    m_strAwaitedUri = EngineUri();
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
        m_strLoadUri = m_strDecidedUri.empty() ? EngineUri() : m_strDecidedUri;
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

bool CWebBrowser2::IsAwaitedLoad() const
{
    return m_bAwaiting && m_bLoading && !m_bNoticeAsked && m_strLoadUri == m_strAwaitedUri;
}

bool CWebBrowser2::OnDocumentNotShown(const std::string& address)
{
    // Only a document asked for: a link the page follows to a file is the engine's download.
    if (!IsAwaitedLoad())
        return false;
    m_strNotShown = address;
    return true;
}

bool CWebBrowser2::OnLoadFailed(const std::string& failedAddress, bool cancelled, bool handedOver)
{
    // A document asked for that the engine does not show leaves the pane blank, never on the page
    // shown before it.
    if (!m_strNotShown.empty() && IsAwaitedLoad() && m_strLoadUri != kBlankPage) {
        m_bLoadCancelled = true;
        m_pEngine->LoadURL(kBlankPage);
        // Asked for inside the failure, the engine still gives the address shown before.
        AwaitRequest();
        m_strAwaitedUri = kBlankPage;
        return false;
    }
    if (cancelled) {
        m_bLoadCancelled = true;
        return false;
    }
    // A download, or a plug-in that takes the load over, is no failure to show.
    if (handedOver)
        return false;
    // The notice of a load that a newer request has already replaced would replace that
    // request's page in turn: only the newest load gets one.
    if (!m_bAwaiting || m_strLoadUri == m_strAwaitedUri) {
        m_bLoadCancelled = true;
        m_pEngine->LoadAlternateHtml(LoadErrorNotice(failedAddress), failedAddress);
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
    if (m_pEngine)
        m_pEngine->ApplySettings(m_bPageScripts, m_bFileAccess);
}

void CWebBrowser2::SetNavigateCompleteHandler(std::function<void(const std::string&)> handler)
{
    m_onNavigateComplete = std::move(handler);
}

void CWebBrowser2::SetNewWindowHandler(std::function<void(const std::string&)> handler)
{
    m_onNewWindow = std::move(handler);
}

void CWebBrowser2::GoBack()
{
    if (m_pEngine)
        m_pEngine->GoBack();
}

void CWebBrowser2::GoForward()
{
    if (m_pEngine)
        m_pEngine->GoForward();
}

void CWebBrowser2::GoHome()
{
    Navigate("about:blank");
}

void CWebBrowser2::GoSearch()
{
    Navigate("about:blank");
}

void CWebBrowser2::ShowNotShown(const std::string& url, const std::string& why)
{
    if (!m_pView)
        return;
    m_strLoading = url;
    m_strNotShown.clear();
    m_pEngine->LoadBytes(PageNotShownNotice(why), "text/html", "utf-8", url);
    AwaitRequest();
}

void CWebBrowser2::Navigate(const std::string& url)
{
    if (!m_pView)
        return;
    m_strLoading = url;
    m_strNotShown.clear();
    // A local path is taken as the file it names, as the control took it.
    std::string address = url;
    if (!url.empty() && url.front() == '/') {
        if (char* uri = g_filename_to_uri(url.c_str(), nullptr, nullptr)) {
            address = uri;
            g_free(uri);
        }
    }
    // A jump to an anchor of the shown page scrolls it without a load of WebKit's.
    const bool jump = m_bDocument && !GetBusy() && IsJumpWithinPage(GetLocationURL(), address);
    if ((!m_bPageScripts || !jump) && LoadFileItself(address)) {
        AwaitRequest();
        return;
    }
    // Pages from elsewhere lose their script markup when scripts are off.
    SetScriptMarkup(m_bPageScripts);
    m_pEngine->LoadURL(address);
    if (!jump)
        AwaitRequest();
}

void CWebBrowser2::SetScriptMarkup(bool on)
{
    if (m_pEngine)
        m_pEngine->SetScriptMarkup(on);
}

bool CWebBrowser2::LoadFileItself(const std::string& address)
{
    if (!Tamrovel::StartsWithNoCase(address, "file:"))
        return false;
    char* file = g_filename_from_uri(address.substr(0, address.find_first_of("?#")).c_str(), nullptr, nullptr);
    if (!file)
        return false;
    const std::filesystem::path path = file;
    g_free(file);
    // A page beyond the bound would take the engine's memory many times over: its notice shows
    // instead, under the page's address.
    const std::optional<std::uint64_t> oversized = Tamrovel::IsPageOrTextFile(path) ? Tamrovel::OversizedPage(path)
                                                                                    : std::nullopt;
    if (oversized) {
        m_pEngine->LoadBytes(PageTooLargeNotice(path, *oversized), "text/html", "utf-8", address);
        return true;
    }
    // With scripts on the engine loads everything else itself.
    if (m_bPageScripts && !Tamrovel::IsPageOrTextFile(path))
        return false;
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return false;
    std::string bytes(contents, length);
    g_free(contents);
    const bool text = Tamrovel::IsTextFile(path);
    // The engine reads a page with scripts the way the suite does unless only its bytes tell.
    if (m_bPageScripts && !Tamrovel::NeedsUtf8Mark(bytes, !text))
        return false;
    const std::string charset = Tamrovel::PageCharset(bytes, !text);
    if (!m_bPageScripts && !text) {
        // The character set is told, so a mark would only stand behind the policy put in front of a
        // page without a head.
        if (bytes.compare(0, Tamrovel::kUtf8Mark.size(), Tamrovel::kUtf8Mark) == 0)
            bytes.erase(0, Tamrovel::kUtf8Mark.size());
        bytes = WithScriptsBlocked(std::move(bytes));
    }
    // Without page scripts the page keeps its scripts, handlers and script links in the document,
    // so that nothing of them is lost when it is saved; the policy keeps them from running.
    SetScriptMarkup(true);
    m_pEngine->LoadBytes(bytes, text ? "text/plain" : "text/html", charset, address);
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
    m_strNotShown.clear();
    // A file the pane shows itself is read again the way Navigate reads it: a plain reload would
    // run a page's blocked scripts, or read it in the engine's default character set.
    if (!LoadFileItself(GetLocationURL())) {
        SetScriptMarkup(m_bPageScripts);
        m_pEngine->Reload(level >= 3);
    }
    AwaitRequest();
}

void CWebBrowser2::Stop()
{
    if (!m_pView)
        return;
    m_bAwaiting = false;
    m_pEngine->Stop();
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
    return m_pEngine ? m_pEngine->GetCurrentTitle() : "";
}

std::string CWebBrowser2::GetLocationURL() const
{
    return m_pEngine ? m_pEngine->GetCurrentURL() : "";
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

namespace {

// The engine's own command for an editing command of ExecWB and QueryStatusWB.
std::optional<CWebEngineView::EditCommand> EditCommandOf(long command)
{
    using Edit = CWebEngineView::EditCommand;
    switch (command) {
    case CWebBrowser2::OLECMDID_PRINT:
        return Edit::print;
    case CWebBrowser2::OLECMDID_CUT:
        return Edit::cut;
    case CWebBrowser2::OLECMDID_COPY:
        return Edit::copy;
    case CWebBrowser2::OLECMDID_PASTE:
        return Edit::paste;
    case CWebBrowser2::OLECMDID_UNDO:
        return Edit::undo;
    case CWebBrowser2::OLECMDID_REDO:
        return Edit::redo;
    case CWebBrowser2::OLECMDID_SELECTALL:
        return Edit::selectAll;
    default:
        return std::nullopt;
    }
}

}  // namespace

long CWebBrowser2::QueryStatusWB(long command) const
{
    if (!m_pEngine)
        return 0;
    switch (command) {
    case OLECMDID_SAVEAS:
    case OLECMDID_REFRESH:
    case OLECMDID_STOP:
        return OLECMDF_SUPPORTED | OLECMDF_ENABLED;
    default:
        if (const auto edit = EditCommandOf(command))
            return OLECMDF_SUPPORTED | (m_pEngine->CanEdit(*edit) ? OLECMDF_ENABLED : 0);
        return 0;
    }
}

void CWebBrowser2::ExecWB(long command, long)
{
    if (!m_pEngine)
        return;
    switch (command) {
    case OLECMDID_SAVEAS:
        OnSaveAsCommand();
        break;
    case OLECMDID_REFRESH:
        Refresh();
        break;
    case OLECMDID_STOP:
        Stop();
        break;
    default:
        if (const auto edit = EditCommandOf(command))
            m_pEngine->Edit(*edit);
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
    if (!m_pEngine || !GetDocument())
        return false;
    auto run = std::make_shared<CScriptRun>();
    const std::function<void()> cancel = m_pEngine->RunScript(body, args, world, asFunction, run);
    const bool finished = WaitUntil([&run] { return run->done; }, m_waitLimit);
    SetWaitExpired(
        finished ? "" : Tamrovel::FormatText("页面脚本在 %ld 毫秒内未运行完成", static_cast<long>(m_waitLimit.count())));
    if (!finished)
        cancel();
    if (!finished || !run->ok)
        return false;
    if (result)
        *result = std::move(run->value);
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
