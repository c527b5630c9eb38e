/*
 * Builds a row with one window per toolbar position, buttons or vertical separator lines, from
 * CControlPaneLogic. After each state change it copies the logic's shown, enabled and picture
 * state onto them. Button ids encode positions, so a click is decoded and run after the click's
 * own handling. The pointer button goes to the injected picker and the settings button to its
 * callback. Every other command goes to CControlPaneLogic::RunCommand with the project window set
 * by ShowInContainer.
 */
#include "lecturecapture/windows/ControlPane.h"

#include "lecturecapture/windows/PaneCaption.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace Tamrovel::Recorder {

namespace {

constexpr int kPictureSize = 20;
// Button ids are the positions above this base.
constexpr int kButtonIdBase = 7200;

// The toolbar's nine pictures, from the art provider.
wxBitmap ButtonPicture(int picture)
{
    static const char* const kArt[] = {wxART_TICK_MARK,   wxART_CROSS_MARK, wxART_DELETE,
                                       wxART_GO_FORWARD,  wxART_MINUS,      wxART_PLUS,
                                       wxART_FULL_SCREEN, wxART_FIND,       wxART_EXECUTABLE_FILE};
    // Pictures 1 to 9 map to kArt[0] to kArt[8]; any other number, 0 included, gives an empty
    // bitmap.
    if (picture < 1 || picture > 9)
        return wxBitmap();
    return wxArtProvider::GetBitmap(kArt[picture - 1], wxART_TOOLBAR, wxSize(kPictureSize, kPictureSize));
}

// A pointer picture made to fit a button; a picture that does not load leaves an empty one.
wxBitmap FerulePicture(const FeruleImage& ferule)
{
    EnsureImageHandlers();
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(ferule.pictureFile.string())) || !image.IsOk())
        return wxBitmap(kPictureSize, kPictureSize);
    if (image.GetWidth() != kPictureSize || image.GetHeight() != kPictureSize) {
        // Scales to fit 20 by 20 while keeping the aspect, then pads the picture centred: a 40 by
        // 20 picture scales by 0.5 to 20 by 10 and sits at offset (0, 5). A 10 by 10 picture
        // scales up to 20 by 20.
        const double scale = std::min(1.0 * kPictureSize / image.GetWidth(), 1.0 * kPictureSize / image.GetHeight());
        // The max with 1 keeps a very thin picture from scaling to a zero width or height.
        image.Rescale(std::max(1, static_cast<int>(image.GetWidth() * scale)),
                      std::max(1, static_cast<int>(image.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH);
        image.Resize(wxSize(kPictureSize, kPictureSize),
                     wxPoint((kPictureSize - image.GetWidth()) / 2, (kPictureSize - image.GetHeight()) / 2));
    }
    return wxBitmap(image);
}

}  // namespace

wControl::wControl(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE)
{
    SetName(wxString::FromUTF8("控制"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Each position pushes exactly one window, so m_positions[position - 1] is that position's
    // window. The drop-down button sits in the row but is not one of the positions.
    for (int position = 1; position <= CControlPaneLogic::kPositions; ++position) {
        const CControlPaneLogic::ButtonState& state = m_logic.GetButton(position);
        if (state.separator) {
            auto* line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL);
            row->Add(line, 0, wxEXPAND | wxTOP | wxBOTTOM | wxLEFT | wxRIGHT, 4);
            m_positions.push_back(line);
            continue;
        }
        auto* button = new wxButton(this, ButtonId(position), wxString::FromUTF8(state.caption), wxDefaultPosition,
                                    wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
        button->SetToolTip(wxString::FromUTF8(state.toolTip));
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
        m_positions.push_back(button);
        // The drop-down arrow is added right after the pointer button, so it sits beside it and is
        // shown and enabled with it.
        if (position == CControlPaneLogic::btnFerule) {
            m_pFeruleDrop = new wxButton(this, wxID_ANY, wxString::FromUTF8("▾"), wxDefaultPosition, wxDefaultSize,
                                         wxBU_EXACTFIT | wxBORDER_NONE);
            row->Add(m_pFeruleDrop, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 1);
            m_pFeruleDrop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowFeruleMenu(); });
        }
    }
    SetSizer(row);
    Bind(wxEVT_BUTTON, &wControl::OnButton, this);
    // Hides and disables the buttons and sets their pictures as the logic's initial state says.
    ApplyButtonState();
}

wControl::~wControl() = default;

int wControl::ButtonId(int position)
{
    return kButtonIdBase + position;
}

wxButton* wControl::GetButton(int position) const
{
    // Positions outside 1 to kPositions and separator positions give nullptr, so the cast below
    // only ever sees a button.
    if (position < 1 || position > CControlPaneLogic::kPositions || CControlPaneLogic::IsSeparator(position))
        return nullptr;
    return static_cast<wxButton*>(m_positions[position - 1]);
}

void wControl::ShowInContainer(IProjectWindow& project, wxWindow* container)
{
    // Stored before placing: until this is called, RunButton drops the commands that go to the
    // project.
    m_pProject = &project;
    PlaceInContainer(this, container);
}

void wControl::SetFerules(const std::vector<FeruleImage>& ferules)
{
    // Both lists are rebuilt in step, so index i is the same pointer in the pictures and in the
    // drop-down captions.
    m_ferulePictures.clear();
    m_feruleCaptions.clear();
    for (const FeruleImage& ferule : ferules) {
        m_ferulePictures.push_back(FerulePicture(ferule));
        m_feruleCaptions.push_back(ferule.caption);
    }
    ApplyButtonState();
}

void wControl::UpdateButtonState(int state, bool pointerShown, bool fullScreen)
{
    m_logic.UpdateButtonState(state, pointerShown, fullScreen);
    ApplyButtonState();
}

void wControl::UpdateNextState(bool canGoNext)
{
    m_logic.UpdateNextState(canGoNext);
    ApplyButtonState();
}

void wControl::SetFinalStreamExists(bool exists)
{
    m_logic.SetFinalStreamExists(exists);
    ApplyButtonState();
}

void wControl::UpdateFeruleType(int feruleIndex)
{
    m_logic.UpdateFeruleType(feruleIndex);
    ApplyButtonState();
}

void wControl::ApplyButtonState()
{
    bool changed = false;
    // Starting as true hides a leading separator. Setting it again after a shown separator keeps
    // two separators from showing in a row.
    bool lastShownIsSeparator = true;
    for (int position = 1; position <= CControlPaneLogic::kPositions; ++position) {
        const CControlPaneLogic::ButtonState& state = m_logic.GetButton(position);
        wxWindow* window = m_positions[position - 1];
        if (state.separator) {
            // A separator stands only between shown buttons.
            bool buttonFollows = false;
            for (int next = position + 1; next <= CControlPaneLogic::kPositions && !buttonFollows; ++next)
                buttonFollows = !m_logic.GetButton(next).separator && m_logic.GetButton(next).shown;
            // Example: with a hidden button, then a separator, then a shown button, the separator
            // stays hidden, because no shown button comes before it.
            const bool show = !lastShownIsSeparator && buttonFollows;
            changed |= window->IsShown() != show;
            window->Show(show);
            if (show)
                lastShownIsSeparator = true;
            continue;
        }
        auto* button = static_cast<wxButton*>(window);
        changed |= button->IsShown() != state.shown;
        button->Show(state.shown);
        button->Enable(state.enabled);
        if (state.shown)
            lastShownIsSeparator = false;
        wxBitmap picture;
        // A picture number from the ferule base upwards picks a pointer picture: base + 1 is the
        // second pointer's. A number past the loaded pointers gets a blank 20 by 20 bitmap.
        if (state.picture >= CControlPaneLogic::kFerulePictureBase) {
            const size_t ferule = static_cast<size_t>(state.picture - CControlPaneLogic::kFerulePictureBase);
            picture = ferule < m_ferulePictures.size() ? m_ferulePictures[ferule] : wxBitmap(kPictureSize, kPictureSize);
        } else {
            picture = ButtonPicture(state.picture);
        }
        button->SetBitmap(picture);
        if (position == CControlPaneLogic::btnFerule) {
            m_pFeruleDrop->Show(state.shown);
            // With no pointers set, the drop-down stays disabled even when the pointer button is
            // enabled.
            m_pFeruleDrop->Enable(state.enabled && !m_feruleCaptions.empty());
        }
    }
    // A relayout is only needed when visibility changed. Enable and picture changes do not move
    // the buttons.
    if (changed)
        Layout();
}

void wControl::RunButton(int position)
{
    const CControlPaneLogic::ButtonState& state = m_logic.GetButton(position);
    // Presses on separators and on hidden or disabled buttons are ignored, which also covers calls
    // made directly, not from a click.
    if (state.separator || !state.enabled || !state.shown)
        return;
    if (position == CControlPaneLogic::btnFerule) {
        ShowFerulePicker();
        return;
    }
    if (position == CControlPaneLogic::btnProperties) {
        if (m_properties)
            m_properties();
        return;
    }
    if (m_pProject != nullptr)
        CControlPaneLogic::RunCommand(*m_pProject, position);
}

void wControl::ShowFerulePicker()
{
    if (!m_picker || m_pProject == nullptr)
        return;
    // The picker opens above the toolbar at the pointer button.
    const int left = GetButton(CControlPaneLogic::btnFerule)->GetScreenPosition().x;
    // The pane's screen top is given as the picker's bottom, so the picker opens above the
    // toolbar, left-aligned with the pointer button.
    const int chosen = m_picker(this, left, GetScreenPosition().y);
    // The picker answers 1-based with 0 for no choice; the project gets the 0-based pointer index.
    if (chosen > 0)
        m_pProject->UpdateFeruleType(chosen - 1);
}

void wControl::ShowFeruleMenu()
{
    // The entries name the pointers; choosing one has no effect: the picker chooses.
    wxMenu menu;
    for (const std::string& caption : m_feruleCaptions)
        menu.Append(wxID_ANY, wxString::FromUTF8(caption));
    PopupMenu(&menu, m_pFeruleDrop->GetPosition() + wxPoint(0, m_pFeruleDrop->GetSize().y));
}

void wControl::OnButton(wxCommandEvent& event)
{
    // Ids below or above the button range belong to other controls and are skipped, so they still
    // reach other handlers.
    const int position = event.GetId() - kButtonIdBase;
    if (position < 1 || position > CControlPaneLogic::kPositions) {
        event.Skip();
        return;
    }
    // The command may hide this very button: it runs after the click's own handling.
    CallAfter([this, position] { RunButton(position); });
}

}  // namespace Tamrovel::Recorder
