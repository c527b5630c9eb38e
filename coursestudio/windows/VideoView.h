#pragma once
// The right-pane view of ViewKind 4: a recorded lecture previewed. The stream plays in a media
// player (the media engine module's, wx's media control on GStreamer), the slides show in a browser pane beside it, the outline is
// listed below the player, and the script commands the stream carries run in the slide page as
// the play position passes them.
//
// The frame creates it only when GStreamer can play the course videos, and shows a video section
// in it from the tool-button view's preview button:
//     auto* view = new CVideoView(splitter, host);   // host: the frame's IViewHost
//     view->ShowNode(node);
// Leaving the view (CanLeave) stops the player.

#include "coursestudio/VideoViewLogic.h"
#include "coursestudio/windows/ViewHost.h"
#include "htmlpane/WebBrowser2Ex.h"

#include <wx/panel.h>
#include <wx/timer.h>

class CMediaPlayer;
class CNodeFile;
class wxButton;
class wxListBox;
class wxStaticText;

class CVideoView : public wxPanel {
public:
    enum {
        IDC_PLAYER = 1131,
        IDC_OUTLINE = 1132,
        IDC_SLIDES = 1133,
        IDC_PLAY = 1134,
        IDC_PAUSE = 1135,
        IDC_STOP = 1136,
        IDC_FULL_SCREEN = 1137,
        IDC_CAPTION = 1145,
        IDC_STATUS = 1148
    };

    CVideoView(wxWindow* parent, IViewHost& host);
    ~CVideoView() override;

    void ShowNode(CNodeFile* node);
    // Stops the player; the view can always be left.
    bool CanLeave(bool bCanCancel);

    // The buttons and the outline list.
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnFullScreen();
    void OnOutlineSelected(int index);

    // Runs the commands the play position has passed since the last check; the 100 ms timer
    // calls it.
    void CheckPosition();

    CMediaPlayer* GetPlayer() const { return m_wndPlayer; }
    Tamrovel::Control::MFC::CWebBrowser2Ex& GetSlides() { return m_wndSlides; }
    wxListBox* GetOutlineList() const { return m_wndOutline; }
    std::string GetStatusText() const;
    bool IsStreamLoaded() const { return m_bLoaded; }
    // The play position up to which the slide page has had the stream's commands (-1 until the
    // stream and the page are both there, and while commands run).
    long long GetCommandsPosition() const { return m_bRunningCommands ? -1 : m_nLastPosition; }

private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMediaLoaded();
    void OnSlidesComplete();
    void OnStateTimer();
    void OnPositionTimer();
    void SetStatus(const std::string& text);
    void LeaveFullScreen();
    void ShowError(const std::string& text);

    CVideoViewLogic m_logic;
    wxListBox* m_wndOutline = nullptr;
    CMediaPlayer* m_wndPlayer = nullptr;
    Tamrovel::Control::MFC::CWebBrowser2Ex m_wndSlides;
    // The position display, every second while the player plays.
    wxTimer m_positionTimer;
    // The player's state and the commands due, every 100 ms while a stream is loaded.
    wxTimer m_stateTimer;
    wxStaticText* m_pStatus = nullptr;
    wxStaticText* m_pCaption = nullptr;
    wxButton* m_pButtons[4] = {};
    // What the status line keeps in front of the player's texts ("载入脚本出错！").
    std::string m_strNote;
    std::string m_strStreamUrl;
    int m_nLastState = -1;
    long long m_nLastPosition = -1;
    bool m_bLoaded = false;
    bool m_bSlidesReady = false;
    bool m_bFullScreen = false;
    bool m_bRunningCommands = false;
};
