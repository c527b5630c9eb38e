/*
 * Centres a box over its owner window and keeps the result on the display.
 */
#include "lecturecapture/MsgBoxExLogic.h"

namespace Tamrovel::Recorder {

ScreenRect CMsgBoxExLogic::CentreOver(const ScreenRect& owner, int width, int height, const ScreenRect& display)
{
    // Example: an owner at 100,100 sized 800×600 and a 400×200 box give 300,300; a box wider than
    // its owner gets a smaller x, and KeepOnDisplay then pulls it inside.
    return KeepOnDisplay({owner.x + (owner.width - width) / 2, owner.y + (owner.height - height) / 2, width, height},
                         display);
}

}  // namespace Tamrovel::Recorder
