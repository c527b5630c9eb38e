#pragma once
// The picture shown for 750 ms while the main frame is made. A key or a click while it shows closes
// it and does nothing else.

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>

class wxEvent;

class CSplashWindow : public wxFrame {
public:
    enum { IDB_SPLASH = 373 };
    static constexpr int ShowMilliseconds = 750;
    // How long WaitUntilOnScreen waits for the window manager to show the splash.
    static constexpr std::chrono::milliseconds PaintLimit{5000};

    static void EnableSplashScreen(bool enable);
    // Shows the splash over parent when enabled and none shows, and returns without waiting: the
    // display draws its picture itself as soon as the window manager maps it, while the start goes
    // on without events (the frame is made).
    static void ShowSplash(wxWindow* parent);
    // Returns once the display shows the splash with its picture (unless the window manager took
    // longer than PaintLimit); its ShowMilliseconds count from then, or from its first paint when
    // that comes first, and it goes at the first events dispatched after them. The main frame shows
    // only after this, so that the course's tree never shows under a splash not drawn yet. Nothing
    // when no splash shows.
    static void WaitUntilOnScreen();
    // The application's event filter asks first: true when the event closed the splash and must
    // go no further.
    static bool PreTranslateAppMessage(const wxEvent& event);
    static CSplashWindow* Current() { return c_pSplashWnd; }

    ~CSplashWindow() override;
    void HideSplashScreen();

private:
    CSplashWindow(wxWindow* parent, const wxBitmap& picture);
    void OnPaint(wxPaintEvent& event);
    void StartCount();

    wxBitmap m_bmpSplash;
    wxTimer m_timer;
    bool m_bDrawnByServer = false;
    bool m_bCounting = false;
    static bool c_bShowSplashWnd;
    static CSplashWindow* c_pSplashWnd;
};
