#pragma once
// The toolbar pane of the project window ("控制"): record, pause, stop, next step, the pointer
// button with the pointer picker (and a drop-down naming the pointers), hide and show the
// pointer, full-screen recording, preview and the project's settings. Every button reports to
// the project window. The buttons are flat buttons in a row, so that hidden ones leave no gap
// and each is as wide as its caption; the pane's best height is the toolbar box's height.
//
// The project window creates and places it and keeps it up to date:
//     auto* toolbar = new wControl(this);
//     toolbar->SetFerules(pointers);                // pictures 10, 11, ... and the drop-down
//     toolbar->SetFerulePicker(picker);             // the pointer button opens it
//     toolbar->SetPropertiesCommand([this] { ...settings dialog, tab 0... });
//     toolbar->ShowInContainer(*this, toolbarBox);
//     toolbar->UpdateButtonState(state, pointerShown, fullScreen);
//     toolbar->UpdateFeruleType(index);

#include "lecturecapture/ControlPaneLogic.h"
#include "lecturecapture/FeruleImage.h"

#include <wx/panel.h>

#include <wx/bitmap.h>

#include <functional>
#include <memory>
#include <vector>

class wxButton;
class wxMenu;

namespace Tamrovel::Recorder {

class wControl : public wxPanel {
public:
    // Shows the pointer picker owned by the pane with its bottom left corner at (left, bottom) on
    // the screen; answers the chosen item (1-based) or 0 when the picker closed without a choice.
    using FerulePicker = std::function<int(wxWindow* owner, int left, int bottom)>;

    explicit wControl(wxWindow* parent);
    ~wControl() override;

    void ShowInContainer(IProjectWindow& project, wxWindow* container);

    // The pointer list: each picture joins the toolbar's pictures and the button's drop-down.
    void SetFerules(const std::vector<FeruleImage>& ferules);
    void SetFerulePicker(FerulePicker picker) { m_picker = std::move(picker); }
    void SetPropertiesCommand(std::function<void()> command) { m_properties = std::move(command); }

    void UpdateButtonState(int state, bool pointerShown, bool fullScreen);
    void UpdateNextState(bool canGoNext);
    void SetFinalStreamExists(bool exists);
    void UpdateFeruleType(int feruleIndex);

    // What a press on the button at the position (1-based) does.
    void RunButton(int position);
    const CControlPaneLogic& GetLogic() const { return m_logic; }
    // The button at the position (nullptr for a separator).
    wxButton* GetButton(int position) const;
    // The window id of the button at the position.
    static int ButtonId(int position);

private:
    void ApplyButtonState();
    void ShowFerulePicker();
    void ShowFeruleMenu();
    void OnButton(wxCommandEvent& event);

    CControlPaneLogic m_logic;
    IProjectWindow* m_pProject = nullptr;
    // One window a position: a button, or a separator line.
    std::vector<wxWindow*> m_positions;
    wxButton* m_pFeruleDrop = nullptr;
    std::vector<wxBitmap> m_ferulePictures;
    std::vector<std::string> m_feruleCaptions;
    FerulePicker m_picker;
    std::function<void()> m_properties;
};

}  // namespace Tamrovel::Recorder
