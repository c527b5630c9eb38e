#pragma once
// The web engine behind a browser pane: WebKit through wxWebView, built as a module of its own
// (htmlpane-webkit.so in the program folder) that a pane loads when its first window is made, so that
// a program does not load WebKit, its script engine and its network libraries at every start. The
// pane and the module talk only through these two classes.

#include "htmlpane/WebBrowser2.h"

#include <functional>
#include <memory>
#include <string>

#include <glib.h>

class wxWindow;

// The text with every byte sequence that is not UTF-8 replaced, as the engine takes only UTF-8.
inline std::string ValidUtf8(const std::string& text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    char* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

// What the engine tells the pane about its loads and its window.
class CWebEngineClient {
public:
    // How a load failed: cut short by another, handed to a download or a plug-in, or failed.
    enum class LoadFailure { cancelled, handedOver, failed };

    virtual void OnNavigationDecided(const std::string& uri) = 0;
    virtual void OnLoadStarted() = 0;
    virtual void OnLoadFinished() = 0;
    // Whether the failure was answered (the engine's own error page is then not shown).
    virtual bool OnLoadFailed(const std::string& address, LoadFailure failure) = 0;
    // The main document of the load under way is of a type the engine does not show (a browser
    // would download it): true when the pane takes it, and the engine then neither shows nor
    // downloads it; false leaves it to the engine's own download.
    virtual bool OnDocumentNotShown(const std::string& address) = 0;
    virtual void OnNewWindow(const std::string& url) = 0;
    // The parent destroyed the window with it; the view is then to be deleted without touching it.
    virtual void OnViewDestroyed() = 0;

protected:
    ~CWebEngineClient() = default;
};

// A script run in the page, whose value arrives while the pane waits with events.
struct CScriptRun {
    bool done = false;
    bool ok = false;
    CScriptValue value;
};

// One web view of the engine. Deleting it destroys its window unless the parent already did.
class CWebEngineView {
public:
    enum class EditCommand { cut, copy, paste, undo, redo, selectAll, print };

    virtual ~CWebEngineView() = default;
    virtual wxWindow* GetWindow() const = 0;
    // The address of the page in the engine's own spelling.
    virtual std::string GetUri() const = 0;
    virtual std::string GetCurrentURL() const = 0;
    virtual std::string GetCurrentTitle() const = 0;
    virtual void ApplySettings(bool pageScripts, bool fileAccess) = 0;
    virtual void SetScriptMarkup(bool on) = 0;
    virtual void LoadURL(const std::string& address) = 0;
    // The bytes of a page or text (mimeType) in their character set, shown under the address.
    virtual void LoadBytes(const std::string& bytes, const std::string& mimeType, const std::string& charset,
                           const std::string& address) = 0;
    // A page of ours shown in place of the failed address.
    virtual void LoadAlternateHtml(const std::string& html, const std::string& address) = 0;
    virtual void Reload(bool bypassCache) = 0;
    virtual void Stop() = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual bool CanEdit(EditCommand command) const = 0;
    virtual void Edit(EditCommand command) = 0;
    // Starts our function body (asFunction, with the arguments as variables) or code in the
    // world named (nullptr: the page's own); the run is marked done when its value arrives.
    // Gives the call that cancels a run still under way.
    virtual std::function<void()> RunScript(const std::string& code, const ScriptArguments& args, const char* world,
                                            bool asFunction, const std::shared_ptr<CScriptRun>& run) = 0;
};

// The module's one entry: a view made as the child of parent, or nullptr when the engine has none.
using MakeWebEngineViewFunction = CWebEngineView* (*)(wxWindow* parent, int id, const wxPoint& position,
                                                      const wxSize& size, CWebEngineClient* client);
inline constexpr const char* kMakeWebEngineViewSymbol = "TamrovelMakeWebEngineView";
inline constexpr const char* kWebEngineModuleName = "htmlpane-webkit.so";
