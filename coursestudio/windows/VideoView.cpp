/*
 * The video section view: a media player, a status line, a clickable outline of the recording's
 * markers and a web page of slides, all placed by CVideoViewLogic. ShowNode loads the section
 * folder through the logic, fills the outline, and starts loading the stream and the slide page.
 * The player's load callback sets m_bLoaded and starts playback. A 100 ms state timer follows the
 * play state and drives CheckPosition, which moves the outline selection and runs the recording's
 * due script commands in the slide page. A 1 s timer shows position and length while playing. Full
 * screen hands the position to a separate frame and resumes from where that frame stopped.
 */
#include "coursestudio/windows/VideoView.h"

#include "coursestore/NodeFile.h"
#include "coursestudio/MediaCapabilities.h"
#include "coursestudio/MediaEngine.h"
#include "coursestudio/MediaTime.h"
#include "uikit/WxText.h"
#include "foundation/UrlEncoding.h"
#include "uikit/MessageBox.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <functional>

using Tamrovel::Ui::U8;

namespace {

const wxColour kBack(244, 250, 255);
// The state poll runs ten times a second so slide commands follow the play position closely. The
// time display only needs to change once a second.
constexpr int kStateCheckMs = 100;
constexpr int kPositionDisplayMs = 1000;

wxRect ToWx(const CVideoViewLogic::Rect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

// The frame makes the view only once the media engine answered that it plays the course videos.
CMediaPlayer* CreatePlayer(wxWindow* parent, int id, std::function<void()> onLoaded)
{
    return CMediaCapabilities::Engine()->MakePlayer(parent, id, std::move(onLoaded));
}

std::string StateText(CMediaPlayer::State state)
{
    switch (state) {
    case CMediaPlayer::State::playing:
        return "正在播放";
    case CMediaPlayer::State::paused:
        return "已暂停";
    case CMediaPlayer::State::stopped:
        return "已停止";
    }
    // Reached only for a state outside the three named ones; the status line then shows only the
    // load note.
    return {};
}

// The stream shown over the whole screen from the position the view's player was at; when it
// closes (Escape, a double click or the window's close) the view's player goes on from where
// this one stopped.
class CFullScreenPlayer : public wxFrame {
public:
    // A top-level frame with no parent. It is never deleted from outside: its close handler
    // destroys it.
    CFullScreenPlayer(const std::string& url, long long position, std::function<void(long long)> onClose)
        : wxFrame(nullptr, wxID_ANY, U8("全屏播放")),
          m_onClose(std::move(onClose)),
          m_nStart(position)
    {
        SetBackgroundColour(*wxBLACK);
        // Seek and Play wait for the load callback, because LoadURI is only called at the end of
        // this constructor.
        m_pPlayer = CreatePlayer(this, wxID_ANY, [this] {
            m_pPlayer->Seek(m_nStart);
            m_pPlayer->Play();
        });
        m_pPlayer->GetWindow()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { Close(); });
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_ESCAPE)
                Close();
            else
                event.Skip();
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent&) { m_pPlayer->GetWindow()->SetSize(GetClientSize()); });
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            // The position is read before Stop, then handed to the view's callback, then the frame
            // destroys itself. The handler does not Skip, so Destroy is the only teardown.
            const long long at = m_pPlayer->Tell();
            m_pPlayer->Stop();
            if (m_onClose)
                m_onClose(at);
            Destroy();
        });
        ShowFullScreen(true);
        m_pPlayer->LoadURI(url);
    }

private:
    std::function<void(long long)> m_onClose;
    long long m_nStart;
    CMediaPlayer* m_pPlayer = nullptr;
};

}  // namespace

CVideoView::CVideoView(wxWindow* parent, IViewHost&) : wxPanel(parent, wxID_ANY)
{
    SetBackgroundColour(kBack);
    m_wndPlayer = CreatePlayer(this, IDC_PLAYER, [this] { OnMediaLoaded(); });
    // wxST_NO_AUTORESIZE keeps later texts from resizing the label; OnSize alone gives it its
    // rectangle.
    m_pStatus = new wxStaticText(this, IDC_STATUS, U8("0000：00001"), wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE);
    m_pStatus->SetBackgroundColour(*wxBLACK);
    m_pStatus->SetForegroundColour(*wxWHITE);
    m_pCaption = new wxStaticText(this, IDC_CAPTION, U8("授课纲要"));
    m_wndOutline = new wxListBox(this, IDC_OUTLINE);
    // The slide page runs the recording's commands in the frames of its slide show.
    m_wndSlides.SetFileAccessFromFiles(true);
    m_wndSlides.Create("", "", 0, wxRect(), this, IDC_SLIDES);
    const char* labels[4] = {"播放(&P)", "暂停(&U)", "停止(&S)", "全屏(&F)"};
    for (int i = 0; i < 4; ++i)
        m_pButtons[i] = new wxButton(this, IDC_PLAY + i, U8(labels[i]));

    m_pButtons[0]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlay(); });
    m_pButtons[1]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPause(); });
    m_pButtons[2]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); });
    m_pButtons[3]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFullScreen(); });
    m_wndOutline->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { OnOutlineSelected(event.GetSelection()); });
    m_wndSlides.SetNavigateCompleteHandler([this](const std::string&) { OnSlidesComplete(); });
    m_positionTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnPositionTimer(); });
    m_stateTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnStateTimer(); });
    Bind(wxEVT_SIZE, &CVideoView::OnSize, this);
    Bind(wxEVT_PAINT, &CVideoView::OnPaint, this);
}

CVideoView::~CVideoView()
{
    // The timers stop first, so no tick runs while the members are being torn down.
    m_positionTimer.Stop();
    m_stateTimer.Stop();
}

void CVideoView::ShowNode(CNodeFile* node)
{
    // A null node is ignored, and the previous section stays shown.
    if (!node)
        return;
    // A recording out of the course or through a link is not played.
    if (const std::string why = node->ContentRefusal(); !why.empty()) {
        ShowError(why + "，无法播放。");
        return;
    }
    const std::filesystem::path folder = node->GetContentPath();
    const CVideoViewLogic::Loaded loaded = m_logic.Load(folder);
    // A recording without its script still plays; the status line says the script is missing.
    m_strNote = loaded.status;
    if (!loaded.bOutlineRead) {
        ShowError("载入大纲出错！");
        return;
    }
    m_wndOutline->Clear();
    for (const std::string& title : m_logic.GetOutline())
        m_wndOutline->Append(U8(title));
    if (loaded.stream.empty()) {
        ShowError("没有找到视频文件!");
        return;
    }
    // Everything is reset before the new load, so nothing from the previous section runs against
    // the new stream. With m_bLoaded false, state tracking and commands wait for the load
    // callback.
    m_stateTimer.Stop();
    m_positionTimer.Stop();
    m_bLoaded = false;
    m_bSlidesReady = false;
    m_nLastState = -1;
    // No checked position can equal -1, because negative positions return early in CheckPosition.
    m_nLastPosition = -1;
    SetStatus(std::string());
    m_strStreamUrl = Tamrovel::PathToFileUrl(loaded.stream.string());
    // A failed load only changes the status text; the slide page still loads and the outline stays
    // filled.
    if (!m_wndPlayer->LoadURI(m_strStreamUrl))
        SetStatus("无法播放视频文件");
    m_wndSlides.NavigateAndWait(Tamrovel::PathToFileUrl(loaded.slides.string()));
    // Commands due meanwhile run now, into the slide page.
    m_bSlidesReady = true;
    CheckPosition();
}

bool CVideoView::CanLeave(bool)
{
    // Leaving is never refused. Playback and both timers stop, and the last seen state is
    // forgotten.
    m_wndPlayer->Stop();
    m_positionTimer.Stop();
    m_stateTimer.Stop();
    m_nLastState = -1;
    return true;
}

void CVideoView::OnPlay()
{
    // The state timer starts only once the stream has loaded, and a second Play does not restart
    // it.
    if (m_bLoaded && !m_stateTimer.IsRunning())
        m_stateTimer.Start(kStateCheckMs);
    m_wndPlayer->Play();
}

void CVideoView::OnPause()
{
    m_wndPlayer->Pause();
}

void CVideoView::OnStop()
{
    m_wndPlayer->Stop();
}

void CVideoView::OnFullScreen()
{
    const CMediaPlayer::State state = m_wndPlayer->GetState();
    // Full screen is refused while it is already open, before the stream has loaded, or while
    // playback is stopped.
    if (m_bFullScreen || !m_bLoaded || state == CMediaPlayer::State::stopped)
        return;
    const long long position = m_wndPlayer->Tell();
    m_wndPlayer->Pause();
    m_bFullScreen = true;
    // The frame may close after this view is gone. The weak reference is then null, and the
    // callback does nothing.
    wxWeakRef<CVideoView> self(this);
    new CFullScreenPlayer(m_strStreamUrl, position, [self](long long at) {
        if (!self)
            return;
        self->m_bFullScreen = false;
        // A negative position from the closing player is not sought; playback resumes from where
        // the view paused.
        if (at >= 0)
            self->m_wndPlayer->Seek(at);
        // OnPlay rather than Play, so the state timer is started again if needed.
        self->OnPlay();
    });
}

void CVideoView::OnOutlineSelected(int index)
{
    if (index < 0)
        return;
    const long long time = m_logic.GetMarkerTime(static_cast<size_t>(index));
    // A negative marker time leaves the position as it is. Playback still resumes, and
    // CheckPosition catches up at once.
    if (time >= 0)
        m_wndPlayer->Seek(time);
    OnPlay();
    CheckPosition();
}

void CVideoView::OnMediaLoaded()
{
    m_bLoaded = true;
    // The player starts as soon as its stream is there.
    OnPlay();
}

void CVideoView::OnSlidesComplete()
{
    if (!m_bLoaded)
        return;
    // MarkerAt's index plus one. A result of -1 (no marker passed yet) gives 0 and selects
    // nothing; a result of 2 gives 3 and selects row 2.
    const int marker = m_logic.MarkerAt(m_wndPlayer->Tell()) + 1;
    if (marker > 0 && marker <= static_cast<int>(m_wndOutline->GetCount()))
        m_wndOutline->SetSelection(marker - 1);
    OnPlay();
}

void CVideoView::OnStateTimer()
{
    const CMediaPlayer::State state = m_wndPlayer->GetState();
    // Only a change of state rewrites the status and switches the position timer on or off.
    // CheckPosition still runs on every tick.
    if (static_cast<int>(state) != m_nLastState) {
        m_nLastState = static_cast<int>(state);
        SetStatus(StateText(state));
        if (state == CMediaPlayer::State::playing)
            m_positionTimer.Start(kPositionDisplayMs);
        else
            m_positionTimer.Stop();
    }
    CheckPosition();
}

void CVideoView::CheckPosition()
{
    // A script may wait for the page; a check meanwhile would run its commands twice. Before the
    // slide page is there, commands would be lost: they wait.
    if (m_bRunningCommands || !m_bLoaded || !m_bSlidesReady)
        return;
    const long long position = m_wndPlayer->Tell();
    // An unknown position, or the same one as the last check (paused or stopped), does nothing, so
    // each position runs its commands once.
    if (position < 0 || position == m_nLastPosition)
        return;
    m_nLastPosition = position;
    // The outline follows the recording's markers as the play position passes them.
    const int marker = m_logic.MarkerAt(position);
    // SetSelection sends no wxEVT_LISTBOX, so following the markers never loops back into
    // OnOutlineSelected.
    if (marker >= 0 && marker < static_cast<int>(m_wndOutline->GetCount()) && m_wndOutline->GetSelection() != marker)
        m_wndOutline->SetSelection(marker);
    m_bRunningCommands = true;
    // Advance gives the command types due up to this position. Each is turned into a script for
    // the slide page, and an empty script is skipped.
    for (const std::string& type : m_logic.Advance(position)) {
        const std::string script = m_logic.RunScriptCommand(type);
        if (!script.empty())
            m_wndSlides.ExecuteScript(script);
    }
    m_bRunningCommands = false;
}

void CVideoView::OnPositionTimer()
{
    const long long position = m_wndPlayer->Tell();
    const long long duration = m_wndPlayer->Length();
    // Example: " 01:05/10:00" style text, position then length; SetStatus puts any load note in
    // front of it.
    SetStatus(" " + FormatMediaTime(position, false) + "/" + FormatMediaTime(duration, false));
}

void CVideoView::SetStatus(const std::string& text)
{
    // The load note from ShowNode prefixes every status text, so a missing script stays visible
    // while the state and time change.
    m_pStatus->SetLabelText(U8(m_strNote.empty() ? text : m_strNote + text));
}

std::string CVideoView::GetStatusText() const
{
    return m_pStatus->GetLabel().utf8_string();
}

void CVideoView::ShowError(const std::string& text)
{
    Tamrovel::Ui::ShowMessage(wxGetTopLevelParent(this), {text, "错误", Tamrovel::MessageIcon::Error});
}

void CVideoView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize size = GetClientSize();
    // The logic works out every rectangle from the client size alone. OnPaint makes the same call
    // to get the frames it draws.
    const CVideoViewLogic::Layout layout = CVideoViewLogic::PlaceControls(size.x, size.y);
    m_wndPlayer->GetWindow()->SetSize(ToWx(layout.player));
    m_pStatus->SetSize(ToWx(layout.status));
    m_pCaption->SetSize(ToWx(layout.caption));
    m_wndOutline->SetSize(ToWx(layout.outline));
    m_wndSlides.GetWebView()->SetSize(ToWx(layout.slides));
    for (int i = 0; i < 4; ++i)
        m_pButtons[i]->SetSize(ToWx(layout.buttons[i]));
    // Refresh, so the frames drawn in OnPaint follow the new layout.
    Refresh();
}

void CVideoView::OnPaint(wxPaintEvent&)
{
    // The two frames around the player and around the outline.
    wxPaintDC dc(this);
    // The layout is computed again rather than stored, so the frames always match the current
    // client size.
    const CVideoViewLogic::Layout layout = CVideoViewLogic::PlaceControls(GetClientSize().x, GetClientSize().y);
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(ToWx(layout.playerFrame));
    dc.DrawRectangle(ToWx(layout.outlineFrame));
}
