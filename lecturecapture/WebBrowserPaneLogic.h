#pragma once
// The slide pane without its window: what the teacher's clicks, keys, pointer moves and the
// pane's resizes and page loads lead to on the project window, the recording menu's state and
// its go-to list, and the messages the script of ours in every frame sends.

#include "lecturecapture/ProjectWindow.h"

#include <string>
#include <vector>

namespace Tamrovel::Recorder {

// What the script in a frame reports, parsed from its message.
struct FrameMessage {
    enum class Kind { unknown, load, move, down, leave, key };
    Kind kind = Kind::unknown;
    std::string frame;      // the frame's name ("" for the top document)
    std::string url;        // load: the frame's address
    bool complete = false;  // move: the frame's document is complete
    int x = 0;              // move, down: client coordinates in the frame
    int y = 0;
    int button = 0;       // down: 1 left, 2 right, 4 middle
    bool onLink = false;  // down: the element pressed lies inside a link
    int keyCode = 0;      // key: the key's code (13 Enter, 27 Escape, 32 Space)
};

// The script of ours that every frame runs: it reports loads, pointer moves, button presses,
// the pointer leaving and keys to the handler named handlerName.
std::string FrameReportScript(const std::string& handlerName);
FrameMessage ParseFrameMessage(const std::string& message);

// Whether a frame's reports count as the slide's (the frame "PPTSld").
bool IsSlideFrame(const std::string& frame);

// The address the project window compares with the slide folder: a file URL as its local path
// (percent-escapes undone), any other address as it stands.
std::string UrlForProject(const std::string& url);

// The CSS that shows the pointer picture (a data: URL) as the cursor of every element.
std::string FeruleCursorCss(const std::string& pictureDataUrl, int xHotspot, int yHotspot);

// The recording menu: which items are shown and enabled.
struct SlideMenuState {
    bool startShown = true;        // "开始录制"
    bool pauseShown = false;       // "暂停录制"
    bool stopEnabled = false;      // "停止录制"
    bool startFullShown = true;    // "开始全屏录制"
    bool nextEnabled = true;       // "下一步"
    bool hideFeruleShown = true;   // "隐藏鼠标"
    bool showFeruleShown = false;  // "显示鼠标"
    bool exitFullShown = false;    // "退出全屏模式" (nothing shows it)
};

// One item of the go-to menu "定位".
struct GotoItem {
    std::string caption;
    bool shown = true;
    bool checked = false;
};

class CWebBrowserPaneLogic {
public:
    enum class MenuCommand { start, pause, stop, startFullScreen, next, hideFerule, showFerule, exitFullScreen };
    // What a button press in the slide frame asks of the window.
    enum class PressAction { none, next, menu };

    CWebBrowserPaneLogic();

    // The menu by (state, pointer shown, full screen); states 1 and 4 keep the three recording items.
    void UpdateMenuState(int state, bool pointerShown, bool fullScreen);
    void UpdateNextState(bool canGoNext) { m_menu.nextEnabled = canGoNext; }
    const SlideMenuState& GetMenuState() const { return m_menu; }
    bool IsPointerShown() const { return m_bPointerShown; }

    // The go-to menu: item i is slide i (0-based); item 0 reads "<无>" until titles are set. Items
    // of an earlier, longer list stay, hidden.
    void SetSlideList(const std::vector<std::string>& titles);
    // Renames the item of the slide (0-based) when it exists.
    void UpdatePPTCaption(int slideIndex, const std::string& caption);
    // Ticks the item of the slide (0-based) alone.
    void SetSelectedSlide(int slideIndex);
    const std::vector<GotoItem>& GetGotoItems() const { return m_gotoItems; }

    void RunCommand(IProjectWindow& project, MenuCommand command);
    // A go-to item: item i goes to slide i.
    void RunGoto(IProjectWindow& project, int slideIndex);

    // Messages of the slide frame and keys of the pane; the pointer moves only while recording
    // runs (state 2), the frame's document is complete and the pointer is shown.
    void RecordMouseMove(IProjectWindow& project, int x, int y);
    void OnSlideMouseMove(IProjectWindow& project, bool documentComplete, int x, int y);
    void OnMouseLeave(IProjectWindow& project);
    PressAction OnSlideMouseDown(IProjectWindow& project, int button, bool onLink);
    // True when the key was taken (Escape while stopping is enabled, Space, Enter).
    bool OnKey(IProjectWindow& project, int keyCode);
    void OnResize(IProjectWindow* project, int browserWidth, int browserHeight);
    void OnNavigateComplete(IProjectWindow* project, const std::string& url);

private:
    SlideMenuState m_menu;
    bool m_bPointerShown = true;
    std::vector<GotoItem> m_gotoItems;
    int m_nSlides = 0;
};

}  // namespace Tamrovel::Recorder
