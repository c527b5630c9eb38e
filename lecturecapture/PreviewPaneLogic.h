#pragma once
// The preview pane without its window: its status texts and where the text stands.

namespace Tamrovel::Recorder {

// While the encoder is set up, for a project without video, and when the video source offers
// no preview.
inline constexpr const char* kPreviewLoading = "(载入中...)";
inline constexpr const char* kPreviewNoVideo = "(无视频)";
inline constexpr const char* kPreviewUnsupported = "(不支持预览)";

// The text's top edge: centred vertically in the pane.
inline int PreviewLabelTop(int paneHeight, int labelHeight)
{
    return (paneHeight - labelHeight) / 2;
}

}  // namespace Tamrovel::Recorder
