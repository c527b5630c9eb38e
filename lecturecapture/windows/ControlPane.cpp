#include "lecturecapture/windows/ControlPane.h"

#include "lecturecapture/windows/PaneCaption.h"

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace Tamrovel::Recorder {

namespace {

constexpr int kPictureSize = 24;
// Tool ids are the button positions above this base.
constexpr int kToolIdBase = 7200;

// The toolbar's nine pictures, from the art provider.
wxBitmap ButtonPicture(int picture)
{
    static const char* const kArt[] = {wxART_TICK_MARK, wxART_CROSS_MARK,   wxART_DELETE,
                                       wxART_GO_FORWARD, wxART_MINUS,       wxART_PLUS,
                                       wxART_FULL_SCREEN, wxART_FIND,       wxART_EXECUTABLE_FILE};
    if (picture < 1 || picture > 9)
        return wxBitmap();
    return wxArtProvider::GetBitmap(kArt[picture - 1], wxART_TOOLBAR, wxSize(kPictureSize, kPictureSize));
}

// A pointer picture made to fit a toolbar button; a picture that does not load leaves an empty
// button picture.
wxBitmap FerulePicture(const FeruleImage& ferule)
{
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(ferule.pictureFile.string())) || !image.IsOk())
        return wxBitmap(kPictureSize, kPictureSize);
    if (image.GetWidth() != kPictureSize || image.GetHeight() != kPictureSize) {
        const double scale = std::min(1.0 * kPictureSize / image.GetWidth(), 1.0 * kPictureSize / image.GetHeight());
        image.Rescale(std::max(1, static_cast<int>(image.GetWidth() * scale)),
                      std::max(1, static_cast<int>(image.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH);
        image.Resize(wxSize(kPictureSize, kPictureSize), wxPoint((kPictureSize - image.GetWidth()) / 2,
                                                                 (kPictureSize - image.GetHeight()) / 2));
    }
    return wxBitmap(image);
}

}  // namespace

wControl::wControl(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE)
{
    SetName(wxString::FromUTF8("控制"));
    m_pFeruleMenu = std::make_unique<wxMenu>();
    m_pToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT);
    m_pToolBar->SetToolBitmapSize(wxSize(kPictureSize, kPictureSize));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pToolBar, 0, wxEXPAND);
    SetSizer(sizer);
    m_pToolBar->Bind(wxEVT_TOOL, &wControl::OnTool, this);
    m_pToolBar->Bind(wxEVT_TOOL_DROPDOWN, &wControl::OnTool, this);
    SetupToolbar();
}

wControl::~wControl() = default;

void wControl::ShowInContainer(IProjectWindow& project, wxWindow* container)
{
    m_pProject = &project;
    PlaceInContainer(this, container);
}

void wControl::SetFerules(const std::vector<FeruleImage>& ferules)
{
    m_ferulePictures.clear();
    m_toolLayout.clear();
    m_pFeruleMenu = std::make_unique<wxMenu>();
    for (const FeruleImage& ferule : ferules) {
        m_ferulePictures.push_back(FerulePicture(ferule));
        // The drop-down entries name the pointers; choosing one has no effect, as on the toolbar
        // the pointer is chosen in the picker.
        m_pFeruleMenu->Append(wxID_ANY, wxString::FromUTF8(ferule.caption));
    }
    SetupToolbar();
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

void wControl::SetupToolbar()
{
    ApplyButtonState();
}

void wControl::ApplyButtonState()
{
    // A wx toolbar cannot hide a tool: when the shown tools or a picture change, the toolbar is
    // laid out anew; otherwise only the enabled states change.
    std::vector<int> layout;
    for (int position = 1; position <= CControlPaneLogic::kPositions; ++position) {
        const CControlPaneLogic::ButtonState& button = m_logic.GetButton(position);
        layout.push_back(button.shown ? button.picture : -1);
    }
    layout.push_back(static_cast<int>(m_ferulePictures.size()));
    if (layout == m_toolLayout) {
        for (int position = 1; position <= CControlPaneLogic::kPositions; ++position) {
            const CControlPaneLogic::ButtonState& button = m_logic.GetButton(position);
            if (!button.separator && button.shown)
                m_pToolBar->EnableTool(kToolIdBase + position, button.enabled);
        }
        return;
    }
    m_toolLayout = layout;
    m_pToolBar->ClearTools();
    bool lastWasSeparator = true;
    for (int position = 1; position <= CControlPaneLogic::kPositions; ++position) {
        const CControlPaneLogic::ButtonState& button = m_logic.GetButton(position);
        if (button.separator) {
            if (!lastWasSeparator)
                m_pToolBar->AddSeparator();
            lastWasSeparator = true;
            continue;
        }
        if (!button.shown)
            continue;
        wxBitmap picture;
        if (button.picture >= CControlPaneLogic::kFerulePictureBase) {
            const size_t ferule = static_cast<size_t>(button.picture - CControlPaneLogic::kFerulePictureBase);
            picture = ferule < m_ferulePictures.size() ? m_ferulePictures[ferule] : ButtonPicture(8);
        } else {
            picture = ButtonPicture(button.picture);
        }
        const bool dropDown = position == CControlPaneLogic::btnFerule;
        m_pToolBar->AddTool(kToolIdBase + position, wxString::FromUTF8(button.caption), picture,
                            wxString::FromUTF8(button.toolTip), dropDown ? wxITEM_DROPDOWN : wxITEM_NORMAL);
        if (dropDown && m_pFeruleMenu->GetMenuItemCount() > 0) {
            // The toolbar owns the menu it is given: it gets a copy of the entries.
            auto* menu = new wxMenu;
            for (const wxMenuItem* item : m_pFeruleMenu->GetMenuItems())
                menu->Append(wxID_ANY, item->GetItemLabelText());
            m_pToolBar->SetDropdownMenu(kToolIdBase + position, menu);
        }
        m_pToolBar->EnableTool(kToolIdBase + position, button.enabled);
        lastWasSeparator = false;
    }
    m_pToolBar->Realize();
    Layout();
}

void wControl::RunButton(int position)
{
    if (!m_logic.GetButton(position).enabled || !m_logic.GetButton(position).shown)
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
    const wxPoint origin = GetScreenPosition();
    const int position = CControlPaneLogic::btnFerule;
    int left = origin.x;
    // The button's left edge: the tools before it, laid out from the toolbar's left.
    for (size_t i = 0; i < m_pToolBar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = m_pToolBar->GetToolByPos(static_cast<int>(i));
        if (tool != nullptr && tool->GetId() == kToolIdBase + position)
            break;
        if (tool != nullptr)
            left += tool->IsSeparator() ? m_pToolBar->GetToolSeparation() : m_pToolBar->GetToolSize().x;
    }
    const int chosen = m_picker(this, left, origin.y);
    if (chosen <= 0)
        return;
    m_pProject->UpdateFeruleType(chosen - 1);
}

void wControl::OnTool(wxCommandEvent& event)
{
    const int position = event.GetId() - kToolIdBase;
    if (position < 1 || position > CControlPaneLogic::kPositions)
        return;
    // The command may change the toolbar's tools: it runs after the click's own handling.
    CallAfter([this, position] { RunButton(position); });
}

}  // namespace Tamrovel::Recorder
