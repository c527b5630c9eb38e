/*
 * Turns slide list pane events into project window calls: a click navigates, a finished edit
 * becomes a caption, and F1 or F2 begins an edit.
 */
#include "lecturecapture/SlideListPaneLogic.h"

namespace Tamrovel::Recorder {

void CSlideListPaneLogic::OnRowClicked(IProjectWindow& project, int row)
{
    // A negative row, such as a click on no row, does nothing.
    if (row >= 0)
        project.NavigateToSlide(row);
}

void CSlideListPaneLogic::OnLabelEdited(IProjectWindow& project, int row, int rowCount, const std::string& text,
                                        bool cancelled)
{
    if (cancelled || row < 0 || row >= rowCount)
        return;
    project.UpdatePPTCaption(row, text);
}

bool CSlideListPaneLogic::StartsEditing(int keyCode)
{
    constexpr int keyF1 = 112;
    constexpr int keyF2 = 113;
    return keyCode == keyF1 || keyCode == keyF2;
}

}  // namespace Tamrovel::Recorder
