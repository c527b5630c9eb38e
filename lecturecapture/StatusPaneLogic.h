#pragma once
// The status strip without its window: the state text and picture, the clock text and where the
// clock and the pointer pictures stand.

#include <string>

namespace Tamrovel::Recorder {

enum class StatusPicture { none, recording, paused, ready };

struct StatusView {
    std::string text;
    StatusPicture picture = StatusPicture::none;
};

// "正在启动录制..." (1), "正在录制" (2), "录制暂停" (3), "正在停止录制..." (4), "准备录制" (5);
// any other state: empty text and no picture.
StatusView StatusForState(int state);
// "hh:mm:ss" with the milliseconds cut off.
std::string StatusTimeText(long long milliseconds);

// Left edges in the strip: the state pictures, the clock, the pointer pictures.
struct StatusLayout {
    int pictureLeft = 4;
    int timeLeft = 0;
    int feruleLeft = 0;
};
StatusLayout StatusLayoutFor(int stripWidth);

}  // namespace Tamrovel::Recorder
