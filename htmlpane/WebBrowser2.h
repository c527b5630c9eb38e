#pragma once
// The browser control of the suite's windows: a WebKit view (wxWebView) with the operations the
// programs know from the WebBrowser control. The object outlives its window: the holder may destroy
// the window and create it again under the same id. The engine is a module loaded with the first
// window (htmlpane/WebEngine.h).

#include <wx/gdicmn.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class wxWebView;
class wxWindow;
class CWebEngineView;

// The element id of the policy a page gets when it is shown with its scripts off; saving leaves it out.
inline constexpr const char* kNoScriptsPolicyId = "tamrovel-no-scripts";
// The page with a policy at the start of its head that keeps every script of it from running
// (elements, handlers and script links alike), while the document keeps them.
std::string WithScriptsBlocked(std::string html);
// The page a pane shows in place of one that could not be loaded: a short notice naming the address.
std::string LoadErrorNotice(const std::string& failedAddress);
// The page a pane shows in place of one it does not read, with why in a clause ("网页 … 有 2.0 GB，
// 超过了上限 32 MB"); "，这里不显示它。" ends it.
std::string PageNotShownNotice(const std::string& why);
// The page a pane shows in place of a page or text file larger than the bound of pages
// (PageBound.h), which it never reads: the file's name and size.
std::string PageTooLargeNotice(const std::filesystem::path& page, std::uintmax_t bytes);

// A value handed back by a script: nothing, null, a flag, a number, a text or a list.
struct CScriptValue {
    enum Kind { undefinedValue, nullValue, boolValue, numberValue, stringValue, arrayValue };
    Kind kind = undefinedValue;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<CScriptValue> items;

    bool IsString() const { return kind == stringValue; }
    bool IsArray() const { return kind == arrayValue; }
    bool IsTrue() const { return kind == boolValue && flag; }
};

// An argument of one of our scripts; it reaches the script as a variable, never as script text.
// A flag arrives as 1 or 0, a list as JSON text (JSON.parse gives the array).
using ScriptArgument = std::variant<std::string, int, bool, std::vector<std::string>>;
using ScriptArguments = std::vector<std::pair<std::string, ScriptArgument>>;

class CWebBrowser2 {
public:
    // Commands of ExecWB and QueryStatusWB.
    enum {
        OLECMDID_OPEN = 1,
        OLECMDID_SAVEAS = 4,
        OLECMDID_PRINT = 6,
        OLECMDID_CUT = 11,
        OLECMDID_COPY = 12,
        OLECMDID_PASTE = 13,
        OLECMDID_UNDO = 15,
        OLECMDID_REDO = 16,
        OLECMDID_SELECTALL = 17,
        OLECMDID_REFRESH = 22,
        OLECMDID_STOP = 23
    };
    // Answers of QueryStatusWB.
    enum { OLECMDF_SUPPORTED = 1, OLECMDF_ENABLED = 2 };
    // GetReadyState: nothing loaded, loading, complete.
    enum { READYSTATE_UNINITIALIZED = 0, READYSTATE_LOADING = 1, READYSTATE_COMPLETE = 4 };

    CWebBrowser2();
    CWebBrowser2(const CWebBrowser2&) = delete;
    CWebBrowser2& operator=(const CWebBrowser2&) = delete;
    virtual ~CWebBrowser2();

    static const std::string& GetClsid();

    // The class name and the creation context are not used: the window is always a browser.
    virtual bool Create(const char* className, const char* windowName, long style, const wxRect& rect, wxWindow* parent,
                        int id, void* context = nullptr);
    bool Create(const char* windowName, long style, const wxRect& rect, wxWindow* parent, int id,
                const char* persistFile = nullptr, bool storage = false, const char* licence = nullptr);
    // Ends the window; the object stays usable for a later Create.
    void DestroyWindow();
    bool IsWindow() const { return m_pView != nullptr; }
    wxWindow* GetWindow() const { return m_pView; }
    // The window as the web view it is, for programs that use wxWebView's own events and calls
    // (they link its library themselves).
    wxWebView* GetWebView() const;

    // Settings taken by the next Create and applied at once to a window that exists. Page scripts
    // on by default; a design pane turns them off: a page from a file then keeps its scripts in the
    // document without running them, a page from elsewhere loses them. Pages from files reach other
    // files only when a caller needs the frames of the same page.
    void SetPageScripts(bool on);
    void SetFileAccessFromFiles(bool on);
    // The time limit of every wait on the page (loads, design mode, our scripts).
    void SetWaitLimit(std::chrono::milliseconds limit) { m_waitLimit = limit; }
    std::chrono::milliseconds GetWaitLimit() const { return m_waitLimit; }

    // Called after each completed load of the main document, with its address. A load that
    // fails shows LoadErrorNotice under the failed address, which completes a load of its own.
    void SetNavigateCompleteHandler(std::function<void(const std::string& url)> handler);
    // Called when the page asks for a new window (a link with a target, window.open); the pane
    // opens none itself.
    void SetNewWindowHandler(std::function<void(const std::string& url)> handler);
    // What the last wait that ran out of time was waiting for; empty after a wait that ended in time.
    const std::string& GetWaitExpired() const { return m_strWaitExpired; }
    // The address of the last page asked for (Navigate, Refresh) when it is a file the engine does
    // not show, where a browser would offer to download it: the pane then shows a blank page and
    // downloads nothing. Empty when it was shown (or failed, which shows its notice).
    const std::string& GetNotShownAddress() const { return m_strNotShown; }

    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Navigate(const std::string& url);
    void Navigate2(const std::string& url) { Navigate(url); }
    // Shows PageNotShownNotice(why) under the address, as the load of it; nothing there is read.
    void ShowNotShown(const std::string& url, const std::string& why);
    void Refresh();
    void Refresh2(int level);
    void Stop();

    // Whether a document has been loaded (none before the first load completes).
    bool GetDocument() const { return m_pView != nullptr && m_bDocument; }
    bool GetTopLevelContainer() const { return true; }
    std::string GetType() const;
    long GetLeft() const;
    void SetLeft(long value);
    long GetTop() const;
    void SetTop(long value);
    long GetWidth() const;
    void SetWidth(long value);
    long GetHeight() const;
    void SetHeight(long value);
    std::string GetLocationName() const;
    std::string GetLocationURL() const;
    bool GetBusy() const;
    long GetReadyState() const;
    std::string GetName() const { return "TamrovelBrowser"; }
    bool GetVisible() const;
    void SetVisible(bool value);
    std::string GetStatusText() const { return m_strStatusText; }
    void SetStatusText(const std::string& value) { m_strStatusText = value; }
    bool GetSilent() const { return m_bSilent; }
    void SetSilent(bool value) { m_bSilent = value; }
    bool GetOffline() const { return m_bOffline; }
    void SetOffline(bool value) { m_bOffline = value; }
    bool GetRegisterAsDropTarget() const { return m_bDropTarget; }
    void SetRegisterAsDropTarget(bool value) { m_bDropTarget = value; }

    // Properties of a browser's own frame, which a pane inside our windows does not have: they
    // keep the value last set.
    bool GetRegisterAsBrowser() const { return FrameFlag(552); }
    void SetRegisterAsBrowser(bool value) { m_frameFlags[552] = value; }
    bool GetStatusBar() const { return FrameFlag(403); }
    void SetStatusBar(bool value) { m_frameFlags[403] = value; }
    long GetToolBar() const { return FrameFlag(405); }
    void SetToolBar(long value) { m_frameFlags[405] = value; }
    bool GetMenuBar() const { return FrameFlag(406); }
    void SetMenuBar(bool value) { m_frameFlags[406] = value; }
    bool GetFullScreen() const { return FrameFlag(407); }
    void SetFullScreen(bool value) { m_frameFlags[407] = value; }
    bool GetTheaterMode() const { return FrameFlag(554); }
    void SetTheaterMode(bool value) { m_frameFlags[554] = value; }
    bool GetAddressBar() const { return FrameFlag(555); }
    void SetAddressBar(bool value) { m_frameFlags[555] = value; }
    bool GetResizable() const { return FrameFlag(556); }
    void SetResizable(bool value) { m_frameFlags[556] = value; }
    void ClientToWindow(long*, long*) const {}
    void ShowBrowserBar() {}
    void Quit() {}
    void PutProperty(const std::string& name, const std::string& value) { m_properties[name] = value; }
    std::string GetProperty_(const std::string& name) const;

    wxWindow* GetParent() const;
    wxWindow* GetContainer() const { return GetParent(); }
    // The top-level window that holds the pane.
    wxWindow* GetApplication() const;
    long GetHwnd() const;
    // The running program and its folder.
    std::string GetFullName() const;
    std::string GetPath() const;

    long QueryStatusWB(long command) const;
    void ExecWB(long command, long option);

    // Runs a function body of ours in the page (in a world of its own, apart from the page's
    // scripts) with the arguments as variables and waits, within the time limit, for its value.
    bool CallScript(const std::string& body, const ScriptArguments& args, CScriptValue* result);
    // Runs code in the page's own world, as the page's scripts would.
    bool RunPageScript(const std::string& code, CScriptValue* result = nullptr);

protected:
    // Keeps the UI thread's events flowing until done() answers true or the time limit passes.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Waits for the load in flight; false when the limit passed first.
    bool WaitForLoad();
    // Notes the expired wait for GetWaitExpired (empty what: the wait ended in time).
    void SetWaitExpired(const std::string& what) { m_strWaitExpired = what; }
    // Saving the page is the document layer's work (CWebBrowser2Ex::SaveAs).
    virtual void OnSaveAsCommand() {}

private:
    long FrameFlag(int dispatchId) const;
    bool DoCreate(const wxRect& rect, wxWindow* parent, int id);
    bool Evaluate(const std::string& body, const ScriptArguments& args, const char* world, bool asFunction,
                  CScriptValue* result);
    void ApplySettings();
    void SetScriptMarkup(bool on);
    // Shows a file's page itself, where the engine would not show it as the suite reads it: with
    // page scripts off (they are blocked), and a page or text file whose character set only its
    // bytes tell (PageCharset's unmarked UTF-8), which the engine takes for its default. False
    // when the engine is to load the address.
    bool LoadFileItself(const std::string& address);
    // The address of the page in the engine's own spelling; empty without a window.
    std::string EngineUri() const;
    struct CEngineEvents;
    friend struct CEngineEvents;
    // A request of ours (Navigate, Refresh, the notice after a failed load) was just made: its
    // load is the one waited for.
    void AwaitRequest();
    void ResetLoads();
    void OnLoadStarted();
    void OnLoadFinished();
    // Whether the failure was answered (the engine's own error page is then not shown).
    bool OnLoadFailed(const std::string& failedAddress, bool cancelled, bool handedOver);
    // Whether the pane takes a document the engine does not show (it is then not downloaded).
    bool OnDocumentNotShown(const std::string& address);
    // The load under way is the one our last request waits for.
    bool IsAwaitedLoad() const;

    std::unique_ptr<CEngineEvents> m_pEvents;
    std::unique_ptr<CWebEngineView> m_pEngine;
    wxWindow* m_pView = nullptr;
    bool m_bDocument = false;
    // Loads are followed through WebKit's own events, never by counting requests: a load cut
    // short before it began gets no event at all. Each load WebKit starts is known by the
    // address of the navigation it decided on just before; the wait for the last request ends
    // when a load of the address asked for finishes, neither cancelled nor failed.
    bool m_bAwaiting = false;
    std::string m_strAwaitedUri;  // the address asked for, as WebKit spells it
    std::string m_strDecidedUri;  // WebKit's last navigation decision, not yet started
    std::string m_strLoadUri;     // the address the running (or last) load was started for
    bool m_bNoticeAsked = false;  // the notice of a failed load is on its way
    std::string m_strNotShown;    // the address our last request asked for, not shown
    bool m_bLoading = false;      // between WebKit's start and end of a load
    bool m_bLoadCancelled = false;
    bool m_bPageScripts = true;
    bool m_bFileAccess = false;
    bool m_bSilent = false;
    bool m_bOffline = false;
    bool m_bDropTarget = true;
    std::map<int, long> m_frameFlags;
    std::map<std::string, std::string> m_properties;
    std::string m_strStatusText;
    std::chrono::milliseconds m_waitLimit{30000};
    std::function<void(const std::string&)> m_onNavigateComplete;
    std::function<void(const std::string&)> m_onNewWindow;
    std::string m_strWaitExpired;
    std::string m_strLoading;
};
