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
    // How long ShowSplash waits for the window manager to show the splash.
    static constexpr std::chrono::milliseconds PaintLimit{5000};

    static void EnableSplashScreen(bool enable);
    // Shows the splash over parent when enabled and none shows, painted on the screen when this
    // returns (unless the window manager took longer than PaintLimit); it goes ShowMilliseconds
    // after that, at the first events dispatched from then on.
    static void ShowSplash(wxWindow* parent);
    // The application's event filter asks first: true when the event closed the splash and must
    // go no further.
    static bool PreTranslateAppMessage(const wxEvent& event);
    static CSplashWindow* Current() { return c_pSplashWnd; }

    ~CSplashWindow() override;
    void HideSplashScreen();

private:
    CSplashWindow(wxWindow* parent, const wxBitmap& picture);
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_bmpSplash;
    wxTimer m_timer;
    static bool c_bShowSplashWnd;
    static CSplashWindow* c_pSplashWnd;
};
