#pragma once
// The video preview pane ("视频预览"): a black picture box that the encoder draws its live video
// into (GstVideoOverlay on the box's X11 window), with a short status text over it until the
// video runs.
//
//     auto* preview = new wPreview(this);
//     preview->ShowInContainer(*this, previewBox);
//     preview->SetStatusText(kPreviewLoading);
//     encoder->StartPreview(preview->GetPreviewWindowId());   // then preview->HideStatusText()

#include "lecturecapture/PreviewPaneLogic.h"
#include "lecturecapture/ProjectWindow.h"
#include "lecturecapture/windows/PaneCaption.h"

#include <string>

class wxStaticText;

namespace Tamrovel::Recorder {

// The X11 window id of a window of ours (made a native window when it is not one yet); 0 before
// the window is realised on screen.
unsigned long X11WindowId(wxWindow* window);

class wPreview : public CCaptionedPane {
public:
    explicit wPreview(wxWindow* parent);

    void ShowInContainer(IProjectWindow& project, wxWindow* container);
    // The text over the picture box ("(载入中...)" at first); the video hides it.
    void SetStatusText(const std::string& text);
    void HideStatusText();
    std::string GetStatusText() const;
    bool IsStatusTextShown() const;

    // The X11 window id of the picture box (0 before the box is realised on screen).
    unsigned long GetPreviewWindowId() const;
    wxWindow* GetPreviewWindow() const { return m_pPreviewWindow; }

private:
    void PlaceLabel();

    IProjectWindow* m_pProject = nullptr;
    wxWindow* m_pPreviewWindow = nullptr;
    wxStaticText* m_pLabelStatus = nullptr;
};

}  // namespace Tamrovel::Recorder
