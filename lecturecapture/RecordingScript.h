#pragma once
// What the project window records while a lecture runs, free of windows: the elapsed time, the
// main and pointer script tables and the marker table, the pointer throttle, slide changes and
// next steps. The window calls these and does the showing (navigation, questions, panes).

#include "lecturecapture/Encoder.h"
#include "lecturecapture/ScriptTable.h"

#include <functional>
#include <string>
#include <vector>

namespace Tamrovel::Recorder {

class CRecordingScript {
public:
    // tick: a millisecond clock (the system's tick count in the window, a fake one in tests).
    explicit CRecordingScript(std::function<long long()> tick);

    // The slide list (pages) and titles of the bound project.
    void SetSlides(std::vector<std::string> pages, std::vector<std::string> titles);
    const std::vector<std::string>& GetSlides() const { return m_pages; }
    int GetCurrentSlide() const { return m_currentSlide; }

    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }
    bool InRecording() const { return m_state >= esStarting && m_state <= esStopping; }

    // BeginRecording's step 4 and 5: the clock starts, the tables are emptied, and the start
    // entries are recorded (marker of slide 0, SetScale and ShowMouse forced, ChangePage at 30 ms,
    // SetMouseHotSpot at 50 ms).
    void Begin(int width, int height, bool pointerShown, int hotX, int hotY);
    void Pause();
    void Resume();
    long long GetElapsedTime() const;

    void AddStateScript(const std::string& command, bool force);
    void AddMarkerIfRunning(const std::string& name, bool force);
    void AddScriptAt(long long t, const std::string& command);
    void AddMouseScriptAt(long long t, const std::string& command);
    void AddMarkerAt(long long t, const std::string& name);
    // Throttled: dropped within 100 ms of the last main command or 50 ms of the last pointer
    // command. True when recorded.
    bool AddMouseMoveScript(int x, int y);
    void AddSetScaleScript(int w, int h, bool force);
    void RecordShowMouse(bool show, bool force);

    // A slide chosen: true when it is another slide than the current one (its marker and
    // NavigateSlide are recorded while running); the window then shows that page.
    bool GotoSlide(int index);
    bool HasNextSlide() const;
    enum class NextStep { GoNext, AskStop, Nothing };
    // The next-step command: GoNext is recorded and returned when the show can go on (a next
    // slide, or hasInternalAnimation); AskStop once per recording at the end of the show.
    NextStep PPTGoNext(bool hasInternalAnimation);
    // A completed navigation: the slide index of url below the slide folder's URL (letter case
    // ignored), which then goes through OnPageChanged; -1 when it is not a slide.
    int UpdateUrlState(const std::string& url, const std::string& slideFolderUrl);
    // The current slide becomes i; in recording, a last GoNext becomes a NavigateSlide to page i
    // at its time, and slide i's marker is added at that time.
    void OnPageChanged(int i);

    const CScriptTable& MainTable() const { return m_main; }
    const CScriptTable& PointerTable() const { return m_pointer; }
    const CMarkerTable& MarkerTable() const { return m_markers; }

private:
    std::string TitleOf(int index) const;
    std::string PageOf(int index) const;

    std::function<long long()> m_tick;
    std::vector<std::string> m_pages;
    std::vector<std::string> m_titles;
    int m_currentSlide = 0;
    int m_state = esStopped;
    long long m_startTick = 0;
    long long m_pausedTotal = 0;
    long long m_pauseStart = 0;
    long long m_lastMainTick = 0;
    long long m_lastPointerTick = 0;
    bool m_endOfShowAsked = false;
    CScriptTable m_main;
    CScriptTable m_pointer;
    CMarkerTable m_markers;
};

}  // namespace Tamrovel::Recorder
