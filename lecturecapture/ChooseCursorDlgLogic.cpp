/*
 * Sizes the pointer picker from its list items and places it so it grows up from a given
 * bottom-left point.
 */
#include "lecturecapture/ChooseCursorDlgLogic.h"

#include <algorithm>

namespace Tamrovel::Recorder {

ScreenRect CChooseCursorDlgLogic::ListSize(const std::vector<ScreenRect>& items)
{
    ScreenRect size;
    if (items.empty())
        return {0, 0, kExtraWidth, kExtraHeight};
    for (const ScreenRect& item : items)
        size.width = std::max(size.width, item.width);
    size.width += kExtraWidth;
    // Items must be ordered top to bottom; for example, a first item at y 0 and a last item at y
    // 40 with height 20 give 40 + 20 + 22 = 82.
    size.height = items.back().y - items.front().y + items.back().height + kExtraHeight;
    return size;
}

ScreenRect CChooseCursorDlgLogic::PickerRect(int left, int bottom, const ScreenRect& list, const ScreenRect& display)
{
    // The top is bottom minus the list height, so the picker opens upward from the button.
    return KeepOnDisplay({left, bottom - list.height, list.width, list.height}, display);
}

}  // namespace Tamrovel::Recorder
