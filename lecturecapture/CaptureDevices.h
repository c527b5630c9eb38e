#pragma once
// The capture devices the recorder can record from, by the names shown to the teacher.

#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace Tamrovel::Recorder {

enum class CaptureKind { Video, Audio };

// The devices present now, in the system's order; the default entry
// ("(默认的视频设备)" / "(默认的音频设备)") is not among them.
std::vector<std::string> ListCaptureDevices(CaptureKind kind);

// A new source element (floating reference) for a device by its shown name;
// "Default_Video_Device" / "Default_Audio_Device" stand for the system's default device and the
// test-only names "videotestsrc" / "audiotestsrc" for GStreamer's live test sources. nullptr with
// the reason when no device has that name.
GstElement* CreateCaptureSource(CaptureKind kind, const std::string& sName, std::string& sError);

}  // namespace Tamrovel::Recorder
