#pragma once
// The toolbar pane without its window: which buttons are shown and enabled in each recording
// state, which picture the pointer button shows, and what each button asks of the project window.

#include "lecturecapture/ProjectWindow.h"

#include <array>
#include <string>

namespace Tamrovel::Recorder {

// The start, pause and stop commands of toolbar and menu alike: start shown in states 5 and 3,
// pause in 2, stop enabled in 2 and 3. States 1 and 4 leave them as they are (false).
struct RecordingCommands {
    bool startShown = true;
    bool pauseShown = false;
    bool stopEnabled = false;
};
bool RecordingCommandsFor(int state, RecordingCommands& commands);

class CControlPaneLogic {
public:
    // Button positions on the toolbar (1-based; 1, 4, 6, 8, 10, 13, 15 and 17 are separators).
    enum Button {
        btnRecord = 2,
        btnPause = 3,
        btnStop = 5,
        btnNext = 7,
        btnFerule = 9,
        btnHideFerule = 11,
        btnShowFerule = 12,
        btnFullScreen = 14,
        btnPreview = 16,
        btnProperties = 18
    };
    static constexpr int kPositions = 18;
    // The toolbar's own pictures are 1 to 9; pointer i shows picture kFerulePictureBase + i.
    static constexpr int kFerulePictureBase = 10;

    struct ButtonState {
        bool separator = false;
        bool shown = true;
        bool enabled = true;
        int picture = 0;  // 1-based picture number; 0 for a separator
        std::string caption;
        std::string toolTip;
    };

    CControlPaneLogic();

    // States 1 and 4 keep the record, pause, stop and properties buttons as they were; the
    // pointer, show, hide and preview rules apply in every state. Full screen changes nothing.
    void UpdateButtonState(int state, bool pointerShown, bool fullScreen);
    void UpdateNextState(bool canGoNext);
    // The preview button needs the final stream of an earlier recording.
    void SetFinalStreamExists(bool exists);
    void UpdateFeruleType(int feruleIndex);
    int GetFeruleIndex() const { return m_nFerule; }

    const ButtonState& GetButton(int position) const { return m_buttons.at(position - 1); }
    static bool IsSeparator(int position);

    // The buttons whose command goes to the project window (record, pause, stop, next, hide,
    // show, full screen, preview); false for the pointer and properties buttons, which the pane
    // runs itself, and for separators.
    static bool RunCommand(IProjectWindow& project, int position);

private:
    void ApplyStateRules();

    std::array<ButtonState, kPositions> m_buttons;
    int m_nState = 5;
    bool m_bPointerShown = true;
    bool m_bFinalStream = false;
    int m_nFerule = 0;
};

}  // namespace Tamrovel::Recorder
