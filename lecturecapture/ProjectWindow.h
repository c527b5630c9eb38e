#pragma once
// What the project window offers the panes it holds (slide show, slide list, toolbar, status,
// preview): each pane reports the teacher's actions through it and never reaches the window's
// other parts. The project window implements it; pane tests put a recording fake in its place.

#include <string>

namespace Tamrovel::Recorder {

class IProjectWindow {
public:
    virtual ~IProjectWindow() = default;

    virtual int EncoderStatus() const = 0;  // EncoderState values 1 to 5
    virtual bool InRecording() const = 0;   // states 1 to 4

    virtual void StartRecord() = 0;
    virtual void PauseRecord() = 0;
    virtual void StopRecord() = 0;
    virtual void PPTGoNext() = 0;
    virtual bool CanGoNext() = 0;
    virtual bool HasNextSlide() = 0;
    virtual void NavigateToSlide(int index) = 0;
    virtual void PreviewResult() = 0;

    virtual void UpdateUrlState(const std::string& url) = 0;
    virtual void UpdateFeruleType(int feruleIndex) = 0;
    virtual void ShowFerule(bool show, bool force) = 0;
    virtual void AddMouseMoveScript(int x, int y) = 0;
    virtual void AddSetScaleScript(int width, int height, bool force) = 0;
    virtual void ShowFullScreen(bool full) = 0;
    virtual void UpdatePPTCaption(int slideIndex, const std::string& caption) = 0;
};

}  // namespace Tamrovel::Recorder
