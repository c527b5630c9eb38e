#pragma once
// The slide list pane without its window: a click goes to the slide, an edited title becomes the
// slide's caption, and which keys start editing.

#include "lecturecapture/ProjectWindow.h"

#include <string>

namespace Tamrovel::Recorder {

// The hint shown on a line of its own below the list, where it covers no slide's title.
inline constexpr const char* kSlideListHint = "点击F2可修改幻灯片标题";

class CSlideListPaneLogic {
public:
    // A row (0-based) clicked: the project window goes to that slide.
    static void OnRowClicked(IProjectWindow& project, int row);
    // A finished label edit; a cancelled edit or a row outside the list changes nothing.
    static void OnLabelEdited(IProjectWindow& project, int row, int rowCount, const std::string& text, bool cancelled);
    // F2, as the hint says, and F1 start editing the selected row.
    static bool StartsEditing(int keyCode);
    // The one column's width for the list's width.
    static int ColumnWidth(int listWidth) { return listWidth - 10; }
};

}  // namespace Tamrovel::Recorder
