#pragma once
// Where the pointer picker (dlgChooseCursor) opens: sized to its list, its bottom left corner at
// the pointer button, kept on the screen.

#include "lecturecapture/ScreenRect.h"

#include <vector>

namespace Tamrovel::Recorder {

class CChooseCursorDlgLogic {
public:
    // 405 and 330 twips at 15 twips a pixel.
    static constexpr int kExtraWidth = 27;
    static constexpr int kExtraHeight = 22;

    // Widest item + 27 pixels; from the first item's top to the last item's bottom + 22 pixels.
    static ScreenRect ListSize(const std::vector<ScreenRect>& items);
    // The picker's left edge at left and its bottom edge at bottom, moved inside the display.
    static ScreenRect PickerRect(int left, int bottom, const ScreenRect& list, const ScreenRect& display);
    // The pointer index after the picker closed: the chosen item (1-based) less one, or the index
    // it had when the picker closed without a choice (0).
    static int PointerIndexAfter(int chosenItem, int currentIndex)
    {
        return chosenItem > 0 ? chosenItem - 1 : currentIndex;
    }
};

}  // namespace Tamrovel::Recorder
