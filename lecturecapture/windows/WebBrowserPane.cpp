/*
 * Hosts the slide show in a web view and links its frames to the project window. A user script
 * injected into every document reports loads, mouse moves, presses, leaves and keys through a
 * script message handler. OnScriptMessage counts loads of the slide frame and passes each report
 * to OnFrameMessage, where the pane logic decides what the project does. NavigateSlide and GoNext
 * drive the frame named PPTSld by page script and wait for that load count to change. The chosen
 * pointer picture becomes a CSS cursor injected together with the reports.
 */
#include "lecturecapture/windows/WebBrowserPane.h"

#include "lecturecapture/ProjectSetting.h"
#include "uikit/UiWait.h"

#include <wx/base64.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#include <algorithm>

namespace Tamrovel::Recorder {

namespace {

// The name under which the frames' script reports to the pane.
constexpr const char* kReportHandler = "tamrovelSlidePane";
// This is the id of the style element, so running the cursor script again rewrites the same
// element instead of adding another.
constexpr const char* kCursorStyleId = "tamrovel-ferule-cursor";

std::string JsText(const std::string& text)
{
    return "\"" + CProjectSetting::EscapeJsString(text) + "\"";
}

// Puts the cursor style into the document of this frame and of every frame inside it.
std::string CursorStyleScript(const std::string& css)
{
    // A frame whose document cannot be reached throws, and the catch skips that frame and the
    // frames inside it. An empty css leaves the style element empty, which removes the previous
    // cursor.
    return "(function apply(w) {\n"
           "  try {\n"
           "    const d = w.document;\n"
           "    const put = () => {\n"
           "      let s = d.getElementById(" +
           JsText(kCursorStyleId) +
           ");\n"
           "      if (!s) { s = d.createElement('style'); s.id = " +
           JsText(kCursorStyleId) +
           ";\n"
           "        (d.head || d.documentElement).appendChild(s); }\n"
           "      s.textContent = " +
           JsText(css) +
           ";\n"
           "    };\n"
           "    if (d.documentElement) put(); else d.addEventListener('DOMContentLoaded', put);\n"
           "    for (let i = 0; i < w.frames.length; ++i) apply(w.frames[i]);\n"
           "  } catch (e) {}\n"
           "})(window);\n";
}

// The pointer picture as a PNG data: URL with its size; empty when the picture does not load.
std::string PictureDataUrl(const std::filesystem::path& picture, wxSize& size)
{
    EnsureImageHandlers();
    wxImage image;
    // Any format the image handlers can read is re-encoded as PNG. The size is written only on
    // success, so callers must test the result for empty before reading it.
    if (!wxFileExists(wxString::FromUTF8(picture.string())) || !image.LoadFile(wxString::FromUTF8(picture.string())))
        return {};
    size = image.GetSize();
    wxMemoryOutputStream png;
    if (!image.SaveFile(png, wxBITMAP_TYPE_PNG))
        return {};
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    return "data:image/png;base64," + wxBase64Encode(bytes.data(), bytes.size()).ToStdString();
}

}  // namespace

wWebBrowser::wWebBrowser(wxWindow* parent) : CCaptionedPane(parent, wxString::FromUTF8("幻灯片"))
{
    SetName(wxString::FromUTF8("幻灯片"));
    // The slide frame's page reaches the show's other files (the frames of one show).
    m_browser.SetFileAccessFromFiles(true);
    // If Create fails there is no web view and no handlers or content are set up; NavigateUrl,
    // InstallFrameScript and the destructor check for this before using the view.
    if (m_browser.Create("", "", 0, GetContentRect(), this, wxID_ANY)) {
        wxWebView* view = m_browser.GetWebView();
        view->EnableContextMenu(false);
        // This handler name is the one FrameReportScript receives in InstallFrameScript, so the
        // frames' reports arrive here.
        view->AddScriptMessageHandler(kReportHandler);
        view->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &wWebBrowser::OnScriptMessage, this);
        InstallFrameScript();
        SetContent(view);
        // The browser starts on about:blank already.
    }
    Bind(wxEVT_MENU, &wWebBrowser::OnMenu, this);
    Bind(wxEVT_KEY_DOWN, &wWebBrowser::OnKeyDown, this);
    Bind(wxEVT_SIZE, &wWebBrowser::OnResize, this);
}

wWebBrowser::~wWebBrowser()
{
    // The handler is unbound before the view is destroyed, so no report reaches the pane while it
    // is being torn down.
    if (m_browser.GetWebView() != nullptr)
        m_browser.GetWebView()->Unbind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &wWebBrowser::OnScriptMessage, this);
    m_browser.DestroyWindow();
    if (m_pFullScreenFrame != nullptr)
        m_pFullScreenFrame->Destroy();
}

void wWebBrowser::ShowInContainer(IProjectWindow& project, wxWindow* container)
{
    m_pProject = &project;
    m_pContainer = container;
    PlaceInContainer(this, container);
}

bool wWebBrowser::NavigateUrl(const std::string& url, bool wait)
{
    if (!m_browser.IsWindow())
        return false;
    // With wait, the result is that of NavigateAndWait; without it, true means only that the
    // navigation was started.
    if (wait)
        return m_browser.NavigateAndWait(url);
    m_browser.Navigate(url);
    return true;
}

bool wWebBrowser::NavigateSlide(const std::string& page, bool wait)
{
    // The count is taken before the script runs, so a load reported during the wait counts as new.
    const int loadsBefore = m_nSlideLoads;
    CScriptValue done;
    // location.replace adds no history entry in the slide frame. The script returns false when the
    // frame is missing or the script throws, and in that case no wait happens.
    if (!m_browser.RunPageScript("(() => { try { const w = window.frames['PPTSld']; if (!w) return false;"
                                 " w.location.replace(" +
                                     JsText(page) + "); return true; } catch (e) { return false; } })()",
                                 &done) ||
        !done.IsTrue())
        return false;
    return !wait || WaitForSlideLoad(loadsBefore, m_browser.GetWaitLimit());
}

bool wWebBrowser::GoNext(bool wait)
{
    const int loadsBefore = m_nSlideLoads;
    CScriptValue done;
    if (!m_browser.RunPageScript("(() => { try { const w = window.frames['PPTSld'];"
                                 " if (!w || typeof w.GoNext !== 'function') return false;"
                                 " w.GoNext(); return true; } catch (e) { return false; } })()",
                                 &done) ||
        !done.IsTrue())
        return false;
    // A step within the page loads nothing: the wait for a new page then ends after a moment.
    if (wait)
        WaitForSlideLoad(loadsBefore, std::min(m_browser.GetWaitLimit(), std::chrono::milliseconds(1000)));
    // The step counts as done whether or not a load arrived; with a 5000 ms wait limit, the wait
    // lasts at most 1000 ms.
    return true;
}

bool wWebBrowser::HasInternalAnimation()
{
    CScriptValue answer;
    // The answer is also false when the script fails or the frame has no HasInternalAnimation
    // function, and !! turns the answer into a boolean.
    return m_browser.RunPageScript("(() => { try { const w = window.frames['PPTSld'];"
                                   " return !!(w && typeof w.HasInternalAnimation === 'function'"
                                   " && w.HasInternalAnimation()); } catch (e) { return false; } })()",
                                   &answer) &&
           answer.IsTrue();
}

void wWebBrowser::SetWaitLimit(std::chrono::milliseconds limit)
{
    m_browser.SetWaitLimit(limit);
}

bool wWebBrowser::WaitForSlideLoad(int loadsBefore, std::chrono::milliseconds limit)
{
    // The wait also ends if the browser window disappears, and the IsWindow check after it turns
    // that case into false.
    return Ui::WaitWithEvents([&] { return m_nSlideLoads != loadsBefore || !m_browser.IsWindow(); }, limit) &&
           m_browser.IsWindow();
}

void wWebBrowser::UpdateMenuState(int state, bool pointerShown, bool fullScreen)
{
    // These setters only pass state to the logic; CreateRecordingMenu reads the logic's state and
    // goto items the next time the menu is built.
    m_logic.UpdateMenuState(state, pointerShown, fullScreen);
}

void wWebBrowser::UpdateNextState(bool canGoNext)
{
    m_logic.UpdateNextState(canGoNext);
}

void wWebBrowser::SetSlideList(const std::vector<std::string>& titles)
{
    m_logic.SetSlideList(titles);
}

void wWebBrowser::UpdatePPTCaption(int slideIndex, const std::string& caption)
{
    m_logic.UpdatePPTCaption(slideIndex, caption);
}

void wWebBrowser::SetSelectedSlide(int slideIndex)
{
    m_logic.SetSelectedSlide(slideIndex);
}

void wWebBrowser::SetFerules(const std::vector<FeruleImage>& ferules)
{
    // The indexes given to UpdateFeruleType refer to this list, and the cursor shown does not
    // change until UpdateFeruleType runs.
    m_ferules = ferules;
}

void wWebBrowser::UpdateFeruleType(int feruleIndex)
{
    // Because the CSS starts empty, an index out of range (such as -1) or a picture that fails to
    // load removes the custom cursor.
    m_strCursorCss.clear();
    if (feruleIndex >= 0 && static_cast<size_t>(feruleIndex) < m_ferules.size()) {
        const FeruleImage& ferule = m_ferules[feruleIndex];
        wxSize size;
        // For example, a 32 x 32 picture with hot spot (40, -3) has its hot spot clamped to (31,
        // 0) below.
        const std::string picture = PictureDataUrl(ferule.pictureFile, size);
        // WebKit drops a cursor whose hot spot lies outside its picture.
        if (!picture.empty())
            m_strCursorCss = FeruleCursorCss(picture, std::clamp(ferule.xHotspot, 0, size.x - 1),
                                             std::clamp(ferule.yHotspot, 0, size.y - 1));
    }
    // The user script is rebuilt for documents loaded later, while the script run now restyles the
    // document already shown and its frames.
    InstallFrameScript();
    if (m_browser.GetDocument())
        m_browser.GetWebView()->RunScriptAsync(wxString::FromUTF8(CursorStyleScript(m_strCursorCss)));
}

void wWebBrowser::InstallFrameScript()
{
    wxWebView* view = m_browser.GetWebView();
    if (view == nullptr)
        return;
    // Every document loaded from now on, in every frame, gets the reports and the cursor.
    view->RemoveAllUserScripts();
    // Since all user scripts were removed just before, repeated calls do not stack copies; the
    // report script is always added, and the cursor only when one is set.
    std::string script = FrameReportScript(kReportHandler);
    if (!m_strCursorCss.empty())
        script += CursorStyleScript(m_strCursorCss);
    view->AddUserScript(wxString::FromUTF8(script), wxWEBVIEW_INJECT_AT_DOCUMENT_START);
}

wxSize wWebBrowser::GetBrowserSize() const
{
    return GetContentRect().GetSize();
}

void wWebBrowser::SetFullScreen(bool full)
{
    if (full == IsFullScreen())
        return;
    if (full) {
        const int display = wxDisplay::GetFromWindow(this);
        // This takes the display showing the pane, or display 0 if it is on none, and the frame
        // covers that display's whole geometry.
        const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
        m_pFullScreenFrame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("幻灯片"), screen.GetPosition(),
                                         screen.GetSize(), wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        // The close is vetoed where possible, and leaving full screen goes through the project
        // window, posted with CallAfter so the frame is not destroyed inside its own close
        // handler.
        m_pFullScreenFrame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            // Closing the full-screen show returns it to its box.
            if (event.CanVeto())
                event.Veto();
            if (m_pProject != nullptr)
                CallAfter([this] { m_pProject->ShowFullScreen(false); });
        });
        ShowFrame(false);
        Reparent(m_pFullScreenFrame);
        Move(0, 0);
        SetSize(m_pFullScreenFrame->GetClientSize());
        m_pFullScreenFrame->Show();
        m_pFullScreenFrame->Raise();
    } else {
        wxFrame* frame = m_pFullScreenFrame;
        m_pFullScreenFrame = nullptr;
        ShowFrame(true);
        if (m_pContainer != nullptr) {
            Reparent(m_pContainer);
            Move(0, 0);
            SetSize(m_pContainer->GetClientSize());
        }
        // The frame is destroyed only after the pane has been reparented out of it, because a
        // frame's children are destroyed with it.
        frame->Destroy();
    }
    if (m_browser.GetWebView() != nullptr)
        m_browser.GetWebView()->SetFocus();
}

std::unique_ptr<wxMenu> wWebBrowser::CreateRecordingMenu() const
{
    const SlideMenuState& state = m_logic.GetMenuState();
    auto menu = std::make_unique<wxMenu>();
    if (state.startShown)
        menu->Append(ID_START, wxString::FromUTF8("开始录制"));
    if (state.pauseShown)
        menu->Append(ID_PAUSE, wxString::FromUTF8("暂停录制"));
    // Stop and Next are always listed and are only enabled or disabled; the other commands appear
    // only when the logic shows them.
    menu->Append(ID_STOP, wxString::FromUTF8("停止录制"))->Enable(state.stopEnabled);
    if (state.startFullShown)
        menu->Append(ID_START_FULL, wxString::FromUTF8("开始全屏录制"));
    menu->AppendSeparator();
    menu->Append(ID_NEXT, wxString::FromUTF8("下一步"))->Enable(state.nextEnabled);
    auto* gotoMenu = new wxMenu;
    const std::vector<GotoItem>& items = m_logic.GetGotoItems();
    // Hidden items are skipped but keep their index in the id: if item 0 is hidden and item 1 is
    // shown, the menu id is kGotoFirstId + 1 and OnMenu runs goto 1.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].shown)
            continue;
        wxMenuItem* item = gotoMenu->AppendCheckItem(kGotoFirstId + static_cast<int>(i),
                                                     wxString::FromUTF8(items[i].caption));
        item->Check(items[i].checked);
    }
    menu->AppendSubMenu(gotoMenu, wxString::FromUTF8("定位"));
    menu->AppendSeparator();
    if (state.hideFeruleShown)
        menu->Append(ID_HIDE_FERULE, wxString::FromUTF8("隐藏鼠标"));
    if (state.showFeruleShown)
        menu->Append(ID_SHOW_FERULE, wxString::FromUTF8("显示鼠标"));
    if (state.exitFullShown) {
        menu->AppendSeparator();
        menu->Append(ID_EXIT_FULL, wxString::FromUTF8("退出全屏模式"));
    }
    return menu;
}

void wWebBrowser::ShowRecordingMenu()
{
    const std::unique_ptr<wxMenu> menu = CreateRecordingMenu();
    // PopupMenu returns only after the menu is dismissed, so the menu can be freed on return; a
    // chosen command arrives in OnMenu as wxEVT_MENU.
    PopupMenu(menu.get(), ScreenToClient(wxGetMousePosition()));
}

void wWebBrowser::OnMenu(wxCommandEvent& event)
{
    if (m_pProject == nullptr)
        return;
    using Command = CWebBrowserPaneLogic::MenuCommand;
    const int id = event.GetId();
    // Goto ids are tested first, so every command id must lie below kGotoFirstId; ID_START maps to
    // the first command and each following id to the next.
    if (id >= kGotoFirstId) {
        m_logic.RunGoto(*m_pProject, id - kGotoFirstId);
        return;
    }
    // The command ids follow the order of the logic's commands.
    if (id >= ID_START && id <= ID_EXIT_FULL)
        m_logic.RunCommand(*m_pProject, static_cast<Command>(id - ID_START));
    else
        event.Skip();
}

void wWebBrowser::OnScriptMessage(wxWebViewEvent& event)
{
    // The report arrives inside WebKit's signal; what it leads to (page waits, the menu) runs
    // after it has returned.
    const FrameMessage message = ParseFrameMessage(event.GetString().utf8_string());
    if (message.kind == FrameMessage::Kind::unknown)
        return;
    // The count changes here rather than in the deferred handler, so a wait on it sees the load as
    // soon as the report arrives; the message is captured by value for the later call.
    if (message.kind == FrameMessage::Kind::load && IsSlideFrame(message.frame))
        ++m_nSlideLoads;
    CallAfter([this, message] { OnFrameMessage(message); });
}

void wWebBrowser::OnFrameMessage(const FrameMessage& message)
{
    switch (message.kind) {
    case FrameMessage::Kind::load:
        // Loads reach the logic from any frame, even before a project is set; mouse moves and
        // presses count only when they come from the slide frame.
        m_logic.OnNavigateComplete(m_pProject, message.url);
        break;
    case FrameMessage::Kind::move:
        if (m_pProject != nullptr && IsSlideFrame(message.frame))
            m_logic.OnSlideMouseMove(*m_pProject, message.complete, message.x, message.y);
        break;
    case FrameMessage::Kind::down:
        if (m_pProject != nullptr && IsSlideFrame(message.frame) &&
            m_logic.OnSlideMouseDown(*m_pProject, message.button, message.onLink) ==
                CWebBrowserPaneLogic::PressAction::menu)
            ShowRecordingMenu();
        break;
    case FrameMessage::Kind::leave:
        if (m_pProject != nullptr)
            m_logic.OnMouseLeave(*m_pProject);
        break;
    case FrameMessage::Kind::key:
        if (m_pProject != nullptr)
            m_logic.OnKey(*m_pProject, message.keyCode);
        break;
    case FrameMessage::Kind::unknown:
        break;
    }
}

void wWebBrowser::OnKeyDown(wxKeyEvent& event)
{
    int code = 0;
    // Only Escape, Space and either Enter key are passed on, as the codes 27, 32 and 13. Any other
    // key, or one the logic does not handle, is skipped to the default handling.
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        code = 27;
        break;
    case WXK_SPACE:
        code = 32;
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        code = 13;
        break;
    default:
        break;
    }
    if (code == 0 || m_pProject == nullptr || !m_logic.OnKey(*m_pProject, code))
        event.Skip();
}

void wWebBrowser::OnResize(wxSizeEvent& event)
{
    // The event is skipped first so the default size handling runs. The logic gets the content
    // rectangle's size, and a null project while none is set.
    event.Skip();
    const wxSize size = GetBrowserSize();
    m_logic.OnResize(m_pProject, size.x, size.y);
}

}  // namespace Tamrovel::Recorder
