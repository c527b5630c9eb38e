#pragma once
// The slide pane of the project window ("幻灯片"): the slide show's fullscreen.htm in a WebKit
// view. A script of ours in every frame reports the teacher's pointer moves, button presses, the
// pointer leaving and keys; the pane turns them into the project window's commands and shows
// the chosen pointer as the cursor over the show. The right button opens the recording menu.
//
// The project window creates it, places it and keeps it up to date:
//     auto* slides = new wWebBrowser(this);
//     slides->ShowInContainer(*this, slideBox);
//     slides->SetFerules(pointers);                 // then UpdateFeruleType(index)
//     slides->SetSlideList(titles);
//     slides->NavigateUrl("file://" + folder + "/fullscreen.htm", true);
//     slides->UpdateMenuState(state, pointerShown, fullScreen);
//     slides->SetFullScreen(true);                  // out of its box onto the whole screen
// Page changes reach the project window through UpdateUrlState with a file URL turned into its
// local path (UrlForProject), so it compares it with the slide folder as a path.

#include "lecturecapture/FeruleImage.h"
#include "lecturecapture/WebBrowserPaneLogic.h"
#include "lecturecapture/windows/PaneCaption.h"

#include "htmlpane/WebBrowser2Ex.h"

#include <wx/menu.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class wxFrame;
class wxWebViewEvent;

namespace Tamrovel::Recorder {

class wWebBrowser : public CCaptionedPane {
public:
    // Menu ids of the recording menu, in the order of CWebBrowserPaneLogic::MenuCommand; the
    // go-to items follow kGotoFirstId.
    enum {
        ID_START = 7001,
        ID_PAUSE,
        ID_STOP,
        ID_START_FULL,
        ID_NEXT,
        ID_HIDE_FERULE,
        ID_SHOW_FERULE,
        ID_EXIT_FULL,
        kGotoFirstId = 7100
    };

    explicit wWebBrowser(wxWindow* parent);
    ~wWebBrowser() override;

    // Moves the pane into the box (filling it), shows it and remembers the project window.
    void ShowInContainer(IProjectWindow& project, wxWindow* container);

    // With wait, events flow until the page is no longer busy or the wait limit passed; false
    // when the limit passed (or the browser refused the address).
    bool NavigateUrl(const std::string& url, bool wait);
    // The frame "PPTSld" replaces its page (no history entry); page is relative to the show.
    bool NavigateSlide(const std::string& page, bool wait);
    // The slide frame's GoNext(); false when the frame or the function is missing.
    bool GoNext(bool wait);
    // The slide frame's HasInternalAnimation(); false when it is missing or fails.
    bool HasInternalAnimation();
    // The time limit of every page wait (30 s at first).
    void SetWaitLimit(std::chrono::milliseconds limit);

    void UpdateMenuState(int state, bool pointerShown, bool fullScreen);
    void UpdateNextState(bool canGoNext);
    void SetSlideList(const std::vector<std::string>& titles);
    void UpdatePPTCaption(int slideIndex, const std::string& caption);
    void SetSelectedSlide(int slideIndex);

    // The pointer list, then the chosen pointer (an index into it) as the cursor over the show.
    void SetFerules(const std::vector<FeruleImage>& ferules);
    void UpdateFeruleType(int feruleIndex);

    // The browser's size in pixels (the slide area the SetScale command records).
    wxSize GetBrowserSize() const;
    // Takes the pane out of its box onto the whole screen without caption and border, or puts
    // it back into the box with them.
    void SetFullScreen(bool full);
    bool IsFullScreen() const { return m_pFullScreenFrame != nullptr; }

    Control::MFC::CWebBrowser2Ex& GetBrowser() { return m_browser; }
    const CWebBrowserPaneLogic& GetLogic() const { return m_logic; }
    // The recording menu as the right button shows it, in the current state.
    std::unique_ptr<wxMenu> CreateRecordingMenu() const;
    // Handles what the script of a frame reported, after the message's own signal has returned.
    void OnFrameMessage(const FrameMessage& message);

private:
    void InstallFrameScript();
    bool WaitForSlideLoad(int loadsBefore, std::chrono::milliseconds limit);
    void OnScriptMessage(wxWebViewEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnResize(wxSizeEvent& event);
    void ShowRecordingMenu();

    Control::MFC::CWebBrowser2Ex m_browser;
    CWebBrowserPaneLogic m_logic;
    IProjectWindow* m_pProject = nullptr;
    wxWindow* m_pContainer = nullptr;
    wxFrame* m_pFullScreenFrame = nullptr;
    int m_nSlideLoads = 0;
    std::vector<FeruleImage> m_ferules;
    std::string m_strCursorCss;
};

}  // namespace Tamrovel::Recorder
