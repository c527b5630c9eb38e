#include "coursestudio/windows/SplashWindow.h"

#include "coursestudio/AuthoringVariant.h"

#include "coursestudio/windows/StudioPictures.h"

#include "uikit/PictureWindow.h"
#include "uikit/UiWait.h"

#include <wx/dcbuffer.h>
#include <wx/event.h>

bool CSplashWindow::c_bShowSplashWnd = true;
CSplashWindow* CSplashWindow::c_pSplashWnd = nullptr;

void CSplashWindow::EnableSplashScreen(bool enable)
{
    c_bShowSplashWnd = enable;
}

void CSplashWindow::ShowSplash(wxWindow* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    const wxBitmap picture = LoadStudioPicture(static_cast<unsigned>(CAuthoringVariant::Current().SplashPicture));
    if (!picture.IsOk())
        return;
    CSplashWindow* splash = new CSplashWindow(parent, picture);
    c_pSplashWnd = splash;
    // Placed before it shows: moved once shown, a frame without decorations is given a size of
    // one pixel by the toolkit as soon as events run.
    splash->CentreOnScreen();
    splash->m_bDrawnByServer = Tamrovel::Ui::ShowPictureWindow(splash, picture);
}

void CSplashWindow::WaitUntilOnScreen()
{
    CSplashWindow* splash = c_pSplashWnd;
    if (!splash || splash->m_bCounting)
        return;
    // Drawn by the display, the splash shows its picture once it is mapped; otherwise its own
    // paint draws it.
    if (splash->m_bDrawnByServer)
        Tamrovel::Ui::WaitShownByServer(splash, PaintLimit);
    else
        Tamrovel::Ui::PaintOnScreen(splash, PaintLimit);
    if (c_pSplashWnd == splash)
        splash->StartCount();
}

CSplashWindow::CSplashWindow(wxWindow* parent, const wxBitmap& picture)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, picture.GetSize(),
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxSTAY_ON_TOP),
      m_bmpSplash(picture),
      m_timer(this)
{
    // Mapped as it shows: wx would otherwise wait for the window manager's answer about a frame
    // this window does not have, an answer only events bring.
    m_deferShow = false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSplashWindow::OnPaint, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HideSplashScreen(); });
}

CSplashWindow::~CSplashWindow()
{
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(m_bmpSplash, 0, 0);
    StartCount();
}

void CSplashWindow::StartCount()
{
    if (m_bCounting)
        return;
    m_bCounting = true;
    m_timer.StartOnce(ShowMilliseconds);
}

void CSplashWindow::HideSplashScreen()
{
    m_timer.Stop();
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
    wxWindow* owner = GetParent();
    Hide();
    Destroy();
    if (owner)
        owner->Update();
}

bool CSplashWindow::PreTranslateAppMessage(const wxEvent& event)
{
    if (!c_pSplashWnd)
        return false;
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN && type != wxEVT_MIDDLE_DOWN)
        return false;
    c_pSplashWnd->HideSplashScreen();
    return true;
}
