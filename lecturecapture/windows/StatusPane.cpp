/*
 * Shows the recording state on a black strip as a picture, a status text, the elapsed time and a
 * pointer picture. UpdateStatus gets the text and picture from StatusForState and shows at most
 * one of the three state pictures and exactly one of the two pointer pictures. UpdateTime only
 * rewrites the time text. The constructor places the controls at fixed positions for its 400 x 24
 * starting size, and OnResize moves them to the columns that StatusLayoutFor gives for the actual
 * width.
 */
#include "lecturecapture/windows/StatusPane.h"

#include "lecturecapture/windows/PaneCaption.h"

#include "foundation/ProgramFolder.h"

#include <wx/animate.h>
#include <wx/artprov.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <filesystem>

namespace Tamrovel::Recorder {

namespace fs = std::filesystem;

wStatus::wStatus(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 24), wxBORDER_NONE)
{
    SetName(wxString::FromUTF8("控制"));
    SetBackgroundColour(*wxBLACK);
    // The three state pictures share one spot at (4, 2), and UpdateStatus keeps at most one of
    // them shown.
    m_pRecording = new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxPoint(4, 2), wxSize(16, 16));
    m_pPaused = new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxPoint(4, 2), wxSize(16, 16));
    m_pRecording->SetBackgroundColour(*wxBLACK);
    m_pPaused->SetBackgroundColour(*wxBLACK);
    m_pReady = new wxStaticBitmap(this, wxID_ANY,
                                  wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_OTHER, wxSize(16, 16)), wxPoint(4, 2));
    m_pRecordStatus = new wxStaticText(this, wxID_ANY, "", wxPoint(26, 3));
    m_pRecordStatus->SetForegroundColour(*wxWHITE);
    wxFont font = m_pRecordStatus->GetFont();
    font.SetFractionalPointSize(10.5);
    m_pRecordStatus->SetFont(font);
    m_pRecordTime = new wxStaticText(this, wxID_ANY, "00:00:00", wxPoint(300, 3));
    m_pRecordTime->SetForegroundColour(*wxWHITE);
    m_pShowFerule = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_FIND, wxART_OTHER, wxSize(16, 16)),
                                       wxPoint(370, 2));
    m_pHideFerule = new wxStaticBitmap(
        this, wxID_ANY, wxArtProvider::GetBitmap(wxART_CROSS_MARK, wxART_OTHER, wxSize(16, 16)), wxPoint(370, 2));
    // This runs before the first UpdateStatus, which plays only an animation that loaded.
    LoadPictures();
    Bind(wxEVT_SIZE, &wStatus::OnResize, this);
    UpdateStatus(5, true);
}

void wStatus::LoadPictures()
{
    const fs::path folder = GetProgramFolder();
    wxAnimation recording;
    // A missing or unreadable GIF leaves the control without an animation, and UpdateStatus then
    // shows it without playing it.
    if (fs::exists(folder / "Recording.gif") &&
        recording.LoadFile(wxString::FromUTF8((folder / "Recording.gif").string())))
        m_pRecording->SetAnimation(recording);
    wxAnimation paused;
    if (fs::exists(folder / "Paused.gif") && paused.LoadFile(wxString::FromUTF8((folder / "Paused.gif").string())))
        m_pPaused->SetAnimation(paused);
}

void wStatus::ShowInContainer(IProjectWindow& project, wxWindow* container)
{
    m_pProject = &project;
    PlaceInContainer(this, container);
}

void wStatus::UpdateStatus(int state, bool pointerShown)
{
    const StatusView view = StatusForState(state);
    m_pRecordStatus->SetLabel(wxString::FromUTF8(view.text));
    m_picture = view.picture;
    // Both animations are stopped first, so a picture that becomes hidden does not keep animating.
    m_pRecording->Stop();
    m_pPaused->Stop();
    m_pRecording->Show(view.picture == StatusPicture::recording);
    m_pPaused->Show(view.picture == StatusPicture::paused);
    m_pReady->Show(view.picture == StatusPicture::ready);
    if (view.picture == StatusPicture::recording && m_pRecording->GetAnimation().IsOk())
        m_pRecording->Play();
    if (view.picture == StatusPicture::paused && m_pPaused->GetAnimation().IsOk())
        m_pPaused->Play();
    m_bPointerShown = pointerShown;
    // The two pointer pictures share one spot, and exactly one of them is shown.
    m_pShowFerule->Show(pointerShown);
    m_pHideFerule->Show(!pointerShown);
}

void wStatus::UpdateTime(long long milliseconds)
{
    m_pRecordTime->SetLabel(wxString::FromUTF8(StatusTimeText(milliseconds)));
}

wxString wStatus::GetStatusText() const
{
    return m_pRecordStatus->GetLabel();
}

wxString wStatus::GetTimeText() const
{
    return m_pRecordTime->GetLabel();
}

void wStatus::OnResize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    const StatusLayout layout = StatusLayoutFor(size.x);
    // Centres a control vertically but never above the top edge: on a strip 24 high, a picture 16
    // high goes to (24 - 16) / 2 = 4.
    const auto middle = [&](wxWindow* window) { return std::max(0, (size.y - window->GetSize().y) / 2); };
    m_pRecording->Move(layout.pictureLeft, middle(m_pRecording));
    m_pPaused->Move(layout.pictureLeft, middle(m_pPaused));
    m_pReady->Move(layout.pictureLeft, middle(m_pReady));
    // The offset of 22 keeps the constructor's gap between the picture at x 4 and the text at x
    // 26.
    m_pRecordStatus->Move(layout.pictureLeft + 22, middle(m_pRecordStatus));
    m_pRecordTime->Move(layout.timeLeft, middle(m_pRecordTime));
    m_pShowFerule->Move(layout.feruleLeft, middle(m_pShowFerule));
    m_pHideFerule->Move(layout.feruleLeft, middle(m_pHideFerule));
    // The event is skipped so the panel's default size handling still runs.
    event.Skip();
}

}  // namespace Tamrovel::Recorder
