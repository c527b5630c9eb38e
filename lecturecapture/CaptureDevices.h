#pragma once
// The capture devices the recorder can record from, by the names shown to the teacher.

#include <string>
#include <vector>

namespace Tamrovel::Recorder {

enum class CaptureKind { Video, Audio };

// The devices present now, in the system's order; the default entry
// ("(默认的视频设备)" / "(默认的音频设备)") is not among them.
std::vector<std::string> ListCaptureDevices(CaptureKind kind);

}  // namespace Tamrovel::Recorder
