/*
 * Maps a recording state number to status text and picture, formats the clock, and places the
 * clock and pointer pictures from the strip's right edge.
 */
#include "lecturecapture/StatusPaneLogic.h"

#include "lecturecapture/CommonFunction.h"

namespace Tamrovel::Recorder {

StatusView StatusForState(int state)
{
    switch (state) {
    case 1:
        return {"正在启动录制...", StatusPicture::none};
    case 2:
        return {"正在录制", StatusPicture::recording};
    case 3:
        return {"录制暂停", StatusPicture::paused};
    case 4:
        return {"正在停止录制...", StatusPicture::none};
    case 5:
        return {"准备录制", StatusPicture::ready};
    default:
        return {};
    }
}

std::string StatusTimeText(long long milliseconds)
{
    return FormatTime(milliseconds, false);
}

StatusLayout StatusLayoutFor(int stripWidth)
{
    StatusLayout layout;
    // The clock sits 100 and the pointer pictures 30 left of the right edge: a 400-wide strip
    // gives 300 and 370.
    layout.timeLeft = stripWidth - 100;
    layout.feruleLeft = stripWidth - 30;
    return layout;
}

}  // namespace Tamrovel::Recorder
