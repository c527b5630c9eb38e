#pragma once
// The pointer picker: a borderless list of the pointers (caption and picture) that opens above
// the toolbar's pointer button. Moving the mouse selects, a click chooses; Esc or a click outside
// closes it without a choice.
//
//     picker.ClearAllItems();
//     picker.SetImageList(toolbarImages);
//     picker.AddItem(ferule.Caption, 10 + i);   // for each pointer
//     int item = picker.ShowInPosition(toolbarPane, left, bottom);   // 1-based, 0: no choice
//     index = CChooseCursorDlgLogic::PointerIndexAfter(item, index);

#include "lecturecapture/ChooseCursorDlgLogic.h"

#include <wx/dialog.h>

#include <string>

class wxImageList;
class wxListCtrl;

namespace Tamrovel::Recorder {

class dlgChooseCursor : public wxDialog {
public:
    explicit dlgChooseCursor(wxWindow* parent);

    // The pictures of the items (not owned: the toolbar keeps its list).
    void SetImageList(wxImageList* images);
    void AddItem(const std::string& caption, int pictureIndex);
    void ClearAllItems();
    // Opens modally with its bottom left corner at (left, bottom) in screen pixels; the chosen
    // item (1-based), or 0 when closed without a choice.
    int ShowInPosition(wxWindow* owner, int left, int bottom);
    // The item last chosen (1-based; 0 before any choice).
    int GetChosenItem() const { return m_chosen; }

    wxListCtrl* lvCursors = nullptr;

private:
    void Choose(long item);
    // Has the owner's window paint the screen rectangle the picker covered.
    static void RepaintCovered(wxWindow* owner, const wxRect& covered);
    void CloseWithoutChoice();
    // Puts the picker back where it was asked to open when the window manager placed it elsewhere.
    void KeepInPlace();

    wxPoint m_place;
    int m_placeCorrections = 0;
    int m_chosen = 0;
    bool m_chosenNow = false;
    bool m_wasActive = false;
};

}  // namespace Tamrovel::Recorder
