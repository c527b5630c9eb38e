/*
 * Stands in for the recorder's project window in pane tests. Queries answer from public fields
 * that the test sets, and each action appends one text line to calls. A test then reads back which
 * calls arrived and in what order, either all at once through Take or by prefix through Saw.
 */
#pragma once
// A project window for the panes' tests: it answers with a set state and writes down every call
// as one line ("PPTGoNext", "AddMouseMoveScript 10 20", ...).

#include "lecturecapture/ProjectWindow.h"

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

namespace Tamrovel::Testing {

class CFakeProjectWindow : public Recorder::IProjectWindow {
public:
    // The default of 5 lies outside 1 to 4, so InRecording stays false until a test sets a state
    // in that range.
    int state = 5;
    // Answers both CanGoNext and HasNextSlide.
    bool canGoNext = true;
    std::vector<std::string> calls;

    int EncoderStatus() const override { return state; }
    bool InRecording() const override { return state >= 1 && state <= 4; }
    void StartRecord() override { Note("StartRecord"); }
    void PauseRecord() override { Note("PauseRecord"); }
    void StopRecord() override { Note("StopRecord"); }
    void PPTGoNext() override { Note("PPTGoNext"); }
    bool CanGoNext() override { return canGoNext; }
    bool HasNextSlide() override { return canGoNext; }
    void NavigateToSlide(int index) override { Note("NavigateToSlide " + std::to_string(index)); }
    void PreviewResult() override { Note("PreviewResult"); }
    void UpdateUrlState(const std::string& url) override { Note("UpdateUrlState " + url); }
    void UpdateFeruleType(int feruleIndex) override { Note("UpdateFeruleType " + std::to_string(feruleIndex)); }
    void ShowFerule(bool show, bool force) override
    {
        // Writes the flags as words, adding " forced" only when force is set, e.g. "ShowFerule
        // true forced".
        Note(std::string("ShowFerule ") + (show ? "true" : "false") + (force ? " forced" : ""));
    }
    void AddMouseMoveScript(int x, int y) override
    {
        Note("AddMouseMoveScript " + std::to_string(x) + " " + std::to_string(y));
    }
    void AddSetScaleScript(int width, int height, bool force) override
    {
        Note("AddSetScaleScript " + std::to_string(width) + " " + std::to_string(height) + (force ? " forced" : ""));
    }
    void ShowFullScreen(bool full) override { Note(std::string("ShowFullScreen ") + (full ? "true" : "false")); }
    void UpdatePPTCaption(int slideIndex, const std::string& caption) override
    {
        Note("UpdatePPTCaption " + std::to_string(slideIndex) + " " + caption);
    }

    // The calls since the last Take, and a fresh start.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    // Whether a call begins with the text.
    bool Saw(const std::string& prefix) const
    {
        // rfind with start 0 only compares at the beginning, so Saw("AddMouseMoveScript") matches
        // any coordinates. It sees only the calls since the last Take.
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }

private:
    void Note(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace Tamrovel::Testing
