#pragma once
// The status strip at the bottom of the project window: recording state with its picture (the
// animated Recording.gif and Paused.gif of the program folder), the elapsed time and whether the
// pointer is shown.
//
//     auto* status = new wStatus(this);
//     status->ShowInContainer(*this, statusBox);
//     status->UpdateStatus(state, pointerShown);
//     status->UpdateTime(elapsedMilliseconds);       // each second while recording runs

#include "lecturecapture/ProjectWindow.h"
#include "lecturecapture/StatusPaneLogic.h"

#include <wx/panel.h>

class wxAnimationCtrl;
class wxStaticBitmap;
class wxStaticText;

namespace Tamrovel::Recorder {

class wStatus : public wxPanel {
public:
    explicit wStatus(wxWindow* parent);

    void ShowInContainer(IProjectWindow& project, wxWindow* container);
    void UpdateStatus(int state, bool pointerShown);
    void UpdateTime(long long milliseconds);

    wxString GetStatusText() const;
    wxString GetTimeText() const;
    StatusPicture GetShownPicture() const { return m_picture; }
    bool IsFeruleShownPicture() const { return m_bPointerShown; }

private:
    void LoadPictures();
    void OnResize(wxSizeEvent& event);

    IProjectWindow* m_pProject = nullptr;
    wxStaticText* m_pRecordStatus = nullptr;
    wxStaticText* m_pRecordTime = nullptr;
    wxAnimationCtrl* m_pRecording = nullptr;
    wxAnimationCtrl* m_pPaused = nullptr;
    wxStaticBitmap* m_pReady = nullptr;
    wxStaticBitmap* m_pShowFerule = nullptr;
    wxStaticBitmap* m_pHideFerule = nullptr;
    StatusPicture m_picture = StatusPicture::none;
    bool m_bPointerShown = true;
};

}  // namespace Tamrovel::Recorder
