// The web engine module: a pane's view on WebKit through wxWebView. It links nothing of the suite's
// own libraries; everything it needs of the pane comes through htmlpane/WebEngine.h.

#include "htmlpane/WebEngine.h"

#include "foundation/PageText.h"

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// WebKit pastes only what a clipboard offers under the MIME names (HTML, text/plain, addresses,
// pictures). A text offered only under X's names (UTF8_STRING, as xclip and older programs do) it
// leaves on the clipboard: that text is inserted at the caret here, as any editor would.
bool EngineReadsClipboard(const GdkAtom* targets, gint count)
{
    // Each target's atom name is fetched and freed in turn. The charset form of text/plain is
    // compared ignoring case, and any "image/" prefix counts. The first match returns true; a
    // count of 0 gives false.
    for (gint i = 0; i < count; ++i) {
        gchar* name = gdk_atom_name(targets[i]);
        const bool read = name && (std::strcmp(name, "text/html") == 0 || std::strcmp(name, "text/plain") == 0 ||
                                   g_ascii_strcasecmp(name, "text/plain;charset=utf-8") == 0 ||
                                   std::strcmp(name, "text/uri-list") == 0 || std::strncmp(name, "image/", 6) == 0);
        g_free(name);
        if (read)
            return true;
    }
    return false;
}

// Runs as the answer to gtk_clipboard_request_text and drops the view reference taken in
// PasteClipboard. A null or empty text inserts nothing, but the reference is still released.
void InsertClipboardText(GtkClipboard*, const gchar* text, gpointer data)
{
    auto* view = static_cast<WebKitWebView*>(data);
    if (text && *text)
        webkit_web_view_execute_editing_command_with_argument(view, "InsertText", text);
    g_object_unref(view);
}

void PasteOfferedTargets(GtkClipboard* clipboard, GdkAtom* targets, gint count, gpointer data)
{
    auto* view = static_cast<WebKitWebView*>(data);
    // The text path is taken only when targets exist, none of them is one WebKit reads, and at
    // least one is text. Every other case, including an empty offer, goes to WebKit's own paste.
    if (targets && count > 0 && !EngineReadsClipboard(targets, count) && gtk_targets_include_text(targets, count)) {
        gtk_clipboard_request_text(clipboard, InsertClipboardText, view);
        // The view reference passes on to InsertClipboardText, which releases it, so it is not
        // dropped here.
        return;
    }
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE);
    g_object_unref(view);
}

// The clipboard's offer is asked for first; the answer comes in the main loop, the view kept
// alive until then.
void PasteClipboard(WebKitWebView* view)
{
    GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(view), GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_request_targets(clipboard, PasteOfferedTargets, g_object_ref(view));
}

// Ctrl+V and Shift+Insert take the same way as the paste command, before WebKit's own binding.
gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    // Masking with the default modifier mask drops bits such as Num Lock and Caps Lock. Because
    // the comparison is for equality, Ctrl+Shift+V or Ctrl+Alt+V is not taken as paste.
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const bool paste = (modifiers == GDK_CONTROL_MASK && (event->keyval == GDK_KEY_v || event->keyval == GDK_KEY_V)) ||
                       (modifiers == GDK_SHIFT_MASK && event->keyval == GDK_KEY_Insert);
    if (!paste)
        return FALSE;
    PasteClipboard(WEBKIT_WEB_VIEW(widget));
    // TRUE stops the key there, so WebKit does not paste a second time through its own binding.
    return TRUE;
}

// undefined, a null pointer, and any value that is none of the listed kinds (a plain object or a
// function, for instance) come back as a default CScriptValue with nothing set.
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
        // A missing length counts as 0, giving an empty list.
        const int n = length ? jsc_value_to_int32(length) : 0;
        if (length)
            g_object_unref(length);
        for (int i = 0; i < n; ++i) {
            JSCValue* item = jsc_value_object_get_property_at_index(v, static_cast<guint>(i));
            // Items are converted recursively, so nested arrays become nested items. Each property
            // value fetched here is released after conversion.
            out.items.push_back(ConvertValue(item));
            if (item)
                g_object_unref(item);
        }
    }
    return out;
}

// Finish is the finish function matching the call that was started, so one body serves both
// function calls and evaluations.
template <JSCValue* (*Finish)(WebKitWebView*, GAsyncResult*, GError**)>
void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data)
{
    // The holder takes over the heap shared_ptr made in RunScript and deletes it on return. Until
    // then it keeps the CScriptRun alive even if the caller has dropped its own copy.
    std::unique_ptr<std::shared_ptr<CScriptRun>> holder(static_cast<std::shared_ptr<CScriptRun>*>(data));
    CScriptRun& state = **holder;
    GError* error = nullptr;
    JSCValue* value = Finish(WEBKIT_WEB_VIEW(source), result, &error);
    // done is set on every outcome; ok is false when no value came back, as on a script error or a
    // cancelled run.
    state.done = true;
    state.ok = value != nullptr;
    if (value) {
        state.value = ConvertValue(value);
        g_object_unref(value);
    }
    if (error)
        g_error_free(error);
}

// WebKit passes no lists into a function call: a list goes as JSON text.
std::string JsonList(const std::vector<std::string>& list)
{
    std::string out = "[";
    for (const auto& item : list) {
        // out.size() is above 1 only once an item has been written, so the comma goes before every
        // item but the first. For "a\"b" and "x" the result is ["a\"b","x"].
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
    // With no arguments, no dictionary is passed at all.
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
            // Any other alternative is taken as a list of strings and passed as its JSON text.
            v = g_variant_new_string(JsonList(std::get<std::vector<std::string>>(value)).c_str());
        }
        g_variant_builder_add(&builder, "{sv}", name.c_str(), v);
    }
    return g_variant_builder_end(&builder);
}

// Wraps one wxWebView for the pane and forwards WebKit's load, policy and window signals to the
// client. The view is destroyed with this object unless its parent destroyed it first.
class CWebKitView final : public CWebEngineView {
public:
    // Each signal is connected with this as its data, so Disconnect can later remove all of them
    // in one call.
    CWebKitView(wxWebView* view, CWebEngineClient* client) : m_pView(view), m_pClient(client)
    {
        m_pView->EnableContextMenu(true);
        WebKitWebView* native = Native();
        g_signal_connect(native, "decide-policy", G_CALLBACK(Decide), this);
        g_signal_connect(native, "load-changed", G_CALLBACK(Changed), this);
        g_signal_connect(native, "load-failed", G_CALLBACK(Failed), this);
        g_signal_connect(native, "key-press-event", G_CALLBACK(OnKeyPress), this);
        g_signal_connect(native, "draw", G_CALLBACK(OnDraw), this);
        m_pView->Bind(wxEVT_DESTROY, &CWebKitView::OnDestroyed, this);
        m_pView->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWebKitView::OnNewWindow, this);
    }
    // After OnDestroyed m_pView is null and nothing is touched. Otherwise signals are disconnected
    // first, so no callback reaches a deleted object, and then the window is destroyed.
    ~CWebKitView() override
    {
        if (!m_pView)
            return;
        Disconnect();
        m_pView->Unbind(wxEVT_DESTROY, &CWebKitView::OnDestroyed, this);
        m_pView->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWebKitView::OnNewWindow, this);
        m_pView->Destroy();
    }

    wxWindow* GetWindow() const override { return m_pView; }
    std::string GetUri() const override
    {
        // WebKit's own URI is read here, separately from wx's GetCurrentURL; a null URI gives an
        // empty string.
        const char* uri = webkit_web_view_get_uri(Native());
        return uri ? uri : "";
    }
    std::string GetCurrentURL() const override { return m_pView->GetCurrentURL().utf8_string(); }
    std::string GetCurrentTitle() const override { return m_pView->GetCurrentTitle().utf8_string(); }
    void ApplySettings(bool pageScripts, bool fileAccess) override
    {
        WebKitSettings* settings = webkit_web_view_get_settings(Native());
        // JavaScript markup follows pageScripts and file-URL access follows fileAccess, while
        // universal access from file URLs is switched off on every call.
        webkit_settings_set_enable_javascript_markup(settings, pageScripts);
        webkit_settings_set_default_charset(settings, Tamrovel::kDefaultPageCharset);
        webkit_settings_set_allow_file_access_from_file_urls(settings, fileAccess);
        webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    }
    void SetScriptMarkup(bool on) override
    {
        webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(Native()), on);
    }
    void LoadURL(const std::string& address) override { m_pView->LoadURL(wxString::FromUTF8(address)); }
    void LoadBytes(const std::string& bytes, const std::string& mimeType, const std::string& charset,
                   const std::string& address) override
    {
        // g_bytes_new copies the bytes; the reference made here is dropped once the load call has
        // been handed it.
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        webkit_web_view_load_bytes(Native(), data, mimeType.c_str(), charset.c_str(), address.c_str());
        g_bytes_unref(data);
    }
    void LoadAlternateHtml(const std::string& html, const std::string& address) override
    {
        // The HTML is shown as if it had been loaded from the address, which also serves as its
        // base for relative links.
        webkit_web_view_load_alternate_html(Native(), html.c_str(), address.c_str(), nullptr);
    }
    void Reload(bool bypassCache) override
    {
        m_pView->Reload(bypassCache ? wxWEBVIEW_RELOAD_NO_CACHE : wxWEBVIEW_RELOAD_DEFAULT);
    }
    void Stop() override { m_pView->Stop(); }
    void GoBack() override
    {
        // Going back or forward is tried only when the history allows it, so a call with no
        // history does nothing.
        if (m_pView->CanGoBack())
            m_pView->GoBack();
    }
    void GoForward() override
    {
        if (m_pView->CanGoForward())
            m_pView->GoForward();
    }
    bool CanEdit(EditCommand command) const override
    {
        switch (command) {
        case EditCommand::cut:
            return m_pView->CanCut();
        case EditCommand::copy:
            return m_pView->CanCopy();
        case EditCommand::paste:
            return m_pView->CanPaste();
        case EditCommand::undo:
            return m_pView->CanUndo();
        case EditCommand::redo:
            return m_pView->CanRedo();
        // selectAll, print and any other command report true.
        default:
            return true;
        }
    }
    void Edit(EditCommand command) override
    {
        switch (command) {
        case EditCommand::cut:
            m_pView->Cut();
            break;
        case EditCommand::copy:
            m_pView->Copy();
            break;
        case EditCommand::paste:
            // Paste goes through PasteClipboard rather than wx's Paste, so the menu command and
            // the Ctrl+V key take the same path.
            PasteClipboard(Native());
            break;
        case EditCommand::undo:
            m_pView->Undo();
            break;
        case EditCommand::redo:
            m_pView->Redo();
            break;
        case EditCommand::selectAll:
            m_pView->SelectAll();
            break;
        case EditCommand::print:
            m_pView->Print();
            break;
        }
    }
    std::function<void()> RunScript(const std::string& code, const ScriptArguments& args, const char* world,
                                    bool asFunction, const std::shared_ptr<CScriptRun>& run) override
    {
        // The cancellable is shared with the returned lambda, so cancelling stays possible for as
        // long as the caller keeps that lambda.
        std::shared_ptr<GCancellable> cancel(g_cancellable_new(), g_object_unref);
        const std::string text = ValidUtf8(code);
        // asFunction calls the code as a function body with args as named parameters. Otherwise
        // the code is evaluated as it stands and args are not used. A length of -1 reads the text
        // up to its terminating zero.
        if (asFunction) {
            webkit_web_view_call_async_javascript_function(
                Native(), text.c_str(), -1, MakeArguments(args), world, nullptr, cancel.get(),
                OnScriptDone<webkit_web_view_call_async_javascript_function_finish>,
                new std::shared_ptr<CScriptRun>(run));
        } else {
            webkit_web_view_evaluate_javascript(Native(), text.c_str(), -1, world, nullptr, cancel.get(),
                                                OnScriptDone<webkit_web_view_evaluate_javascript_finish>,
                                                new std::shared_ptr<CScriptRun>(run));
        }
        // The returned function only signals cancellation; the result still arrives through
        // OnScriptDone, with ok false.
        return [cancel] { g_cancellable_cancel(cancel.get()); };
    }

private:
    // wx's native backend for this view is the WebKitWebView, and every direct WebKit call goes
    // through it.
    WebKitWebView* Native() const { return WEBKIT_WEB_VIEW(m_pView->GetNativeBackend()); }
    void Disconnect() { g_signal_handlers_disconnect_by_data(Native(), this); }

    // WebKit's composited drawing paints a frame it made over the whole view, but paints nothing
    // into a part of the view the display asks for again (where a closed dialog, box or tip stood,
    // on a desktop without a compositor): the whole view is drawn once more. WebKit's own frames
    // are drawn whole, so this costs nothing while the page is edited or scrolled.
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self)
    {
        auto* view = static_cast<CWebKitView*>(self);
        GdkRectangle clip;
        // A draw counts as a part when its clip is narrower or shorter than the widget. With an
        // 800 × 600 view, a clip of 800 × 300 is a part and asks for one whole draw.
        const bool part = gdk_cairo_get_clip_rectangle(cr, &clip) &&
                          (clip.width < gtk_widget_get_allocated_width(widget) ||
                           clip.height < gtk_widget_get_allocated_height(widget));
        if (!part)
            view->m_bWholeDrawAsked = false;
        else if (!view->m_bWholeDrawAsked) {
            // Asked once until a whole draw comes: a view the toolkit clips for good does not
            // loop.
            view->m_bWholeDrawAsked = true;
            gtk_widget_queue_draw(widget);
        }
        // FALSE lets the normal drawing go on after this check.
        return FALSE;
    }
    static gboolean Decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self)
    {
        // A main-frame main resource whose type WebKit cannot show goes to the client. When the
        // client returns true, the response is ignored and TRUE marks the decision as taken;
        // subresources and supported types proceed.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (webkit_response_policy_decision_is_mime_type_supported(response) ||
                !webkit_response_policy_decision_is_main_frame_main_resource(response))
                return FALSE;
            const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            if (!static_cast<CWebKitView*>(self)->m_pClient->OnDocumentNotShown(uri ? uri : ""))
                return FALSE;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            // The client is told of each navigation that is not a redirect, but the decision
            // itself is left to WebKit by returning FALSE.
            if (!webkit_navigation_action_is_redirect(action))
                static_cast<CWebKitView*>(self)->m_pClient->OnNavigationDecided(
                    webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        }
        return FALSE;
    }
    static void Changed(WebKitWebView*, WebKitLoadEvent event, gpointer self)
    {
        // Only the start and the finish of a load reach the client; the other load events are
        // dropped.
        if (event == WEBKIT_LOAD_STARTED)
            static_cast<CWebKitView*>(self)->m_pClient->OnLoadStarted();
        else if (event == WEBKIT_LOAD_FINISHED)
            static_cast<CWebKitView*>(self)->m_pClient->OnLoadFinished();
    }
    static gboolean Failed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error, gpointer self)
    {
        auto failure = CWebEngineClient::LoadFailure::failed;
        // A cancelled network load, a load interrupted by a policy change and a load handed to a
        // plugin each get their own kind; every other error is a plain failure. The client's
        // answer is returned to WebKit as whether the failure was handled.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
            failure = CWebEngineClient::LoadFailure::cancelled;
        else if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
                 g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD))
            failure = CWebEngineClient::LoadFailure::handedOver;
        return static_cast<CWebKitView*>(self)->m_pClient->OnLoadFailed(address ? address : "", failure);
    }
    void OnDestroyed(wxWindowDestroyEvent& event)
    {
        // Skip comes first so other handlers still see the event. The check then keeps a destroy
        // event from another window (one inside the view, say) from counting as the view's own.
        event.Skip();
        if (event.GetEventObject() != m_pView)
            return;
        // The parent took the window with it; the client deletes this view and nothing here
        // may be touched after the call.
        Disconnect();
        m_pView = nullptr;
        m_pClient->OnViewDestroyed();
    }
    void OnNewWindow(wxWebViewEvent& event) { m_pClient->OnNewWindow(event.GetURL().utf8_string()); }

    // Null once the parent has destroyed the window, after which the destructor does nothing.
    wxWebView* m_pView;
    CWebEngineClient* m_pClient;
    // Set while one whole redraw has been asked for and not yet drawn; any whole draw clears it.
    bool m_bWholeDrawAsked = false;
};

}  // namespace

// Exported with C linkage and default visibility so the module can be found by this name. It
// returns nullptr when there is no parent, the backend is missing or creation fails, and a view
// that failed to create is deleted first.
extern "C" __attribute__((visibility("default"))) CWebEngineView*
TamrovelMakeWebEngineView(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, CWebEngineClient* client)
{
    if (!parent || !wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        return nullptr;
    wxWebView* view = wxWebView::New(wxWebViewBackendDefault);
    if (!view)
        return nullptr;
    if (!view->Create(parent, id, wxWebViewDefaultURLStr, position, size)) {
        delete view;
        return nullptr;
    }
    return new CWebKitView(view, client);
}
