/*
 * Builds the project window: five borderless box panels, one for each pane, and a column sash, all
 * placed by computed geometry, with each pane shown inside its box. Requests from the panes go
 * into CProjectFormLogic, and the form carries out the view calls the logic makes back, mostly by
 * passing them on to the matching pane, to the main window or to the encoder. State and end
 * reports from the encoder are posted through a UI channel and reach the logic on the UI thread.
 * The destructor closes that channel and clears the listeners before it resets the encoder. The
 * status timer ticks once a second for as long as the logic keeps it running.
 */
#include "lecturecapture/windows/ProjectForm.h"

#include "lecturecapture/Ferule.h"
#include "lecturecapture/RecordingResult.h"
#include "lecturecapture/windows/ChooseCursorDlg.h"
#include "lecturecapture/windows/ColumnSash.h"
#include "lecturecapture/windows/ControlPane.h"
#include "lecturecapture/windows/MainForm.h"
#include "lecturecapture/windows/PaneCaption.h"
#include "lecturecapture/windows/PreviewPane.h"
#include "lecturecapture/windows/SlideListPane.h"
#include "lecturecapture/windows/StatusPane.h"
#include "lecturecapture/windows/WebBrowserPane.h"
#include "promptkit/UiChannel.h"
#include "uikit/UiWait.h"
#include "foundation/UrlEncoding.h"

#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

namespace {

// The status pane's fixed height in pixels, passed into the layout formula.
constexpr int kStatusHeight = 26;

// Empty ferules are skipped, so positions in this list are the picker's item numbers and can
// differ from library indices when an empty entry comes before a non-empty one.
std::vector<FeruleImage> FeruleImages()
{
    std::vector<FeruleImage> images;
    for (const CFerule& ferule : FeruleLib::GetFerules()) {
        if (!ferule.IsEmpty())
            images.push_back({ferule.Caption, ferule.MouseFile, ferule.CursorFile, ferule.xHotspot, ferule.yHotspot});
    }
    return images;
}

// Returns null for an out-of-range index or an empty entry; callers then copy nothing, or use the
// hotspot 0,0.
const CFerule* FeruleAt(int index)
{
    const std::vector<CFerule>& ferules = FeruleLib::GetFerules();
    if (index < 0 || static_cast<size_t>(index) >= ferules.size() || ferules[static_cast<size_t>(index)].IsEmpty())
        return nullptr;
    return &ferules[static_cast<size_t>(index)];
}

// Negative sizes are clamped to 0: a place of {10, 20, -5, 40} gives a 0×40 box at (10, 20). A
// pane is resized only when it was moved into the box, and it fills the box from the box's own
// corner.
void PlaceBox(wxWindow* box, wxWindow* pane, const PaneBox& place)
{
    box->SetSize(place.left, place.top, std::max(0, place.width), std::max(0, place.height));
    if (pane && pane->GetParent() == box)
        pane->SetSize(0, 0, std::max(0, place.width), std::max(0, place.height));
}

}  // namespace

frmProject::frmProject(frmMain* mainWindow, IEncoder& encoder)
    : wxPanel(mainWindow, wxID_ANY),
      m_pMainWindow(mainWindow),
      m_encoder(encoder),
      // Script times come from the encoder's running time, which leaves the pauses out as the
      // stream does, so a command lands where its moment lies in the recording.
      m_logic(encoder, *this, [&encoder] { return static_cast<long long>(encoder.GetRunningTimeMs()); }),
      m_pChannel(std::make_shared<Dialog::MFC::CUiChannel>())
{
    // The encoder reports from its own threads; the channel brings each state to the UI thread
    // and drops what is still queued once the window goes.
    m_encoder.SetStateListener(
        [channel = m_pChannel, this](int state) { channel->Post([this, state] { m_logic.OnStateChange(state); }); });
    // sError is copied into the posted call, because that call runs later on the UI thread.
    m_encoder.SetEndListener([channel = m_pChannel, this](const std::string& sError) {
        channel->Post([this, sError] { m_logic.OnEncoderEnded(sError); });
    });

    // The boxes must exist before the panes, because each ShowInContainer below needs its box.
    for (wxPanel** box : {&m_pPreviewBox, &m_pSlideListBox, &m_pSlideShowBox, &m_pToolbarBox, &m_pStatusBox})
        *box = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // A drag stores the new width, so later layouts keep it, and lays the panes out again at once.
    m_pSash = new CColumnSash(this, [this](int leftWidth) {
        m_leftWidth = leftWidth;
        LayoutPanes();
    });

    // A single filtered list is given to the browser, the toolbar and the picker, so the three use
    // the same ferule indices.
    const std::vector<FeruleImage> ferules = FeruleImages();
    m_pPreview = new wPreview(this);
    m_pPreview->ShowInContainer(*this, m_pPreviewBox);
    m_pSlideList = new wSlideList(this);
    m_pSlideList->ShowInContainer(*this, m_pSlideListBox);
    m_pWebBrowser = new wWebBrowser(this);
    m_pWebBrowser->SetFerules(ferules);
    m_pWebBrowser->ShowInContainer(*this, m_pSlideShowBox);
    m_pControl = new wControl(this);
    m_pControl->SetFerules(ferules);
    m_pControl->SetPropertiesCommand([this] { m_pMainWindow->SetProjectConfig(this, 0); });
    // The closure keeps its own copy of the list; item i uses picture i of PointerPictures, which
    // is built from the same list. The picker's result is returned to the toolbar.
    m_pControl->SetFerulePicker([this, ferules](wxWindow* owner, int left, int bottom) {
        dlgChooseCursor picker(owner);
        picker.SetImageList(PointerPictures(ferules));
        for (size_t i = 0; i < ferules.size(); ++i)
            picker.AddItem(ferules[i].caption, static_cast<int>(i));
        return picker.ShowInPosition(owner, left, bottom);
    });
    m_pControl->ShowInContainer(*this, m_pToolbarBox);
    m_pStatus = new wStatus(this);
    m_pStatus->ShowInContainer(*this, m_pStatusBox);

    // The preview is drawn at the size its window has when it starts: a new size starts it anew.
    m_pPreview->GetPreviewWindow()->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // CallAfter delays the restart until the size event has finished.
        CallAfter([this] { m_logic.StartPreview(); });
    });
    m_tmStatus.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_logic.OnTimer(); });
    Bind(wxEVT_SIZE, &frmProject::OnSize, this);
    // Brings the panes into the logic's starting state before any project is bound.
    m_logic.RefreshRecordingUI();
}

frmProject::~frmProject()
{
    // The order matters: stop the timer, close the channel so queued posts are dropped, clear the
    // listeners so the encoder threads post nothing more, and only then reset the encoder.
    m_tmStatus.Stop();
    m_pChannel->Close();
    m_encoder.SetStateListener(nullptr);
    m_encoder.SetEndListener(nullptr);
    // The preview draws into a window of ours, which goes with this one.
    m_encoder.Reset();
}

wxImageList* frmProject::PointerPictures(const std::vector<FeruleImage>& ferules)
{
    // Built only on the first call; later calls return the same list, whatever list they pass.
    if (!m_pPointerPictures) {
        m_pPointerPictures = std::make_unique<wxImageList>(32, 32, true);
        for (const FeruleImage& ferule : ferules) {
            wxImage picture(wxString::FromUTF8(ferule.pictureFile.string()), wxBITMAP_TYPE_ANY);
            // A picture that cannot be read becomes a blank 32×32 image, so the picture positions
            // still match the item numbers.
            if (!picture.IsOk())
                picture = wxImage(32, 32);
            m_pPointerPictures->Add(wxBitmap(picture.Rescale(32, 32)));
        }
    }
    return m_pPointerPictures.get();
}

void frmProject::SetProjectSetting(const CProjectSetting& setting)
{
    m_logic.SetProjectSetting(setting);
}

void frmProject::CloseWindow()
{
    m_logic.CloseWindow();
}

void frmProject::AddSetScaleScript(int width, int height, bool force)
{
    m_logic.AddSetScaleScript(width, height, force);
}

void frmProject::OnSize(wxSizeEvent& event)
{
    LayoutPanes();
    event.Skip();
}

void frmProject::LayoutPanes()
{
    // In full screen the boxes are left as they are; ApplyFullScreen lays them out again when full
    // screen changes.
    if (m_logic.FullScreen())
        return;
    const wxSize client = GetClientSize();
    // The toolbar is at least 30 pixels high, even when its best size is smaller.
    const int toolbarHeight = std::max(m_pControl->GetBestSize().y, 30);
    const std::optional<ProjectLayout> formula = ComputeProjectLayout(
        client.x, client.y, kStatusHeight, toolbarHeight, PaneCaptionHeight(), PaneBorderWidth(), PaneBorderWidth());
    // When the formula gives no layout, every box keeps its last place.
    if (!formula)
        return;
    PaneBox sash;
    // The sash width the user dragged to, or the formula's default; ArrangeColumns also fills in
    // the sash's own place.
    const ProjectLayout layout = ArrangeColumns(*formula, m_leftWidth.value_or(DefaultLeftWidth(*formula)),
                                                m_pSash->SashWidth(), PaneCaptionHeight(), PaneBorderWidth(),
                                                PaneBorderWidth(), sash);
    PlaceBox(m_pPreviewBox, m_pPreview, layout.preview);
    PlaceBox(m_pSlideListBox, m_pSlideList, layout.slideList);
    PlaceBox(m_pSlideShowBox, m_pWebBrowser, layout.slideShow);
    PlaceBox(m_pToolbarBox, m_pControl, layout.toolbar);
    PlaceBox(m_pStatusBox, m_pStatus, layout.status);
    PlaceBox(m_pSash, nullptr, sash);
}

bool frmProject::AskYesNo(const std::string& text)
{
    return RecorderMessageBox(m_pWebBrowser, text, vbYesNo | vbQuestion) == vbYes;
}

bool frmProject::AskPaused(const std::string& text)
{
    // Yes is labelled "continue recording", so true means keep recording.
    return RecorderMessageBox(m_pWebBrowser, text, vbYesNo | vbQuestion, {"继续录制", "停止录制"}) == vbYes;
}

bool frmProject::AskRetryWrite(const fs::path& finalStream)
{
    return RecorderMessageBox(m_pWebBrowser, AskRetryText(finalStream), vbOKCancel | vbExclamation) == vbOK;
}

void frmProject::ShowMessage(const std::string& text)
{
    RecorderMessageBox(m_pWebBrowser, text);
}

void frmProject::SetCaption(const std::string& caption)
{
    SetLabel(wxString::FromUTF8(caption));
    m_pMainWindow->SetTitle(wxString::FromUTF8(kRecorderTitle) + " - " + wxString::FromUTF8(caption));
}

void frmProject::ShowSlideTitles(const std::vector<std::string>& titles)
{
    m_pSlideList->SetSlideList(titles);
    m_pWebBrowser->SetSlideList(titles);
}

void frmProject::SetSlideCaption(int index, const std::string& caption)
{
    m_pWebBrowser->UpdatePPTCaption(index, caption);
}

void frmProject::SelectSlide(int index)
{
    m_pSlideList->SetSelectedSlide(index);
    m_pWebBrowser->SetSelectedSlide(index);
}

void frmProject::NavigateSlideShow(const fs::path& page, bool wait)
{
    m_pWebBrowser->NavigateUrl(PathToFileUrl(page.string()), wait);
}

void frmProject::ShowSlidePage(const std::string& page, bool wait)
{
    m_pWebBrowser->NavigateSlide(page, wait);
}

void frmProject::SlideGoNext()
{
    m_pWebBrowser->GoNext(false);
}

bool frmProject::HasInternalAnimation()
{
    return m_pWebBrowser->HasInternalAnimation();
}

void frmProject::GetSlideBrowserSize(int& width, int& height)
{
    const wxSize size = m_pWebBrowser->GetBrowserSize();
    width = size.x;
    height = size.y;
}

void frmProject::SetPreviewText(const std::string& text)
{
    if (text.empty())
        m_pPreview->HideStatusText();
    else
        m_pPreview->SetStatusText(text);
}

uintptr_t frmProject::PreviewWindowHandle()
{
    const wxSize size = m_pPreview->GetPreviewWindow()->GetClientSize();
    // The encoder is told the preview window's current client size before it gets the id, so the
    // video is drawn at that size; the id is 0 until the window is realised.
    m_encoder.SetPreviewSize(size.GetWidth(), size.GetHeight());
    return m_pPreview->GetPreviewWindowId();
}

void frmProject::SetPointer(int feruleIndex)
{
    m_pControl->UpdateFeruleType(feruleIndex);
    m_pWebBrowser->UpdateFeruleType(feruleIndex);
}

int frmProject::BoundFeruleIndex()
{
    return FeruleLib::BoundFeruleIndex();
}

bool frmProject::CopyPointerPicture(int feruleIndex, const fs::path& target)
{
    const CFerule* ferule = FeruleAt(feruleIndex);
    std::error_code error;
    // Returns false for a missing ferule; a failed copy also gives false, with the error kept in
    // error_code and not thrown.
    return ferule && fs::copy_file(ferule->MouseFile, target, fs::copy_options::overwrite_existing, error);
}

void frmProject::GetPointerHotSpot(int feruleIndex, int& x, int& y)
{
    const CFerule* ferule = FeruleAt(feruleIndex);
    x = ferule ? ferule->xHotspot : 0;
    y = ferule ? ferule->yHotspot : 0;
}

void frmProject::RefreshPanes(int state, bool pointerShown, bool fullScreen)
{
    m_pControl->UpdateButtonState(state, pointerShown, fullScreen);
    std::error_code error;
    // An error while checking for the output stream counts as "no file".
    m_pControl->SetFinalStreamExists(fs::exists(m_logic.ProjectSetting().GetOutputStreamFile(), error));
    m_pWebBrowser->UpdateMenuState(state, pointerShown, fullScreen);
    m_pStatus->UpdateStatus(state, pointerShown);
}

void frmProject::SetNextEnabled(bool enabled)
{
    m_pWebBrowser->UpdateNextState(enabled);
    m_pControl->UpdateNextState(enabled);
}

void frmProject::ShowElapsedTime(long long milliseconds)
{
    m_pStatus->UpdateTime(milliseconds);
}

void frmProject::SetTimerRunning(bool running)
{
    if (running)
        m_tmStatus.Start(1000);
    else
        m_tmStatus.Stop();
}

void frmProject::SetBusyCursor(bool busy)
{
    // wxBeginBusyCursor calls nest, so each true needs a matching false.
    if (busy)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
}

void frmProject::SetMainWindowVisible(bool visible)
{
    m_pMainWindow->Show(visible);
}

void frmProject::ApplyFullScreen(bool full)
{
    m_pWebBrowser->SetFullScreen(full);
    LayoutPanes();
}

void frmProject::HideWindow()
{
    Hide();
}

void frmProject::OpenInputSettings()
{
    // The setup error is written to stderr before the input settings open.
    std::fprintf(stderr, "LectureCapture: the encoder's set-up failed: %s\n", m_logic.SetupError().c_str());
    // After the message: the dialog binds the project again, which must not run inside the
    // binding that failed.
    CallAfter([this] { m_pMainWindow->SetProjectConfig(this, 2); });
}

void frmProject::ExitProgram()
{
    std::error_code error;
    // A stream left unfinished or results that could not be written are a failure too.
    const bool bWhole = fs::exists(m_logic.ProjectSetting().GetOutputStreamFile(), error) &&
                        m_logic.ResultProblems().empty();
    // The exit code is 0 only when the output stream exists and no result problems were reported;
    // in every other case it is 1.
    m_pMainWindow->SetExitCode(bWhole ? 0 : 1);
    m_pMainWindow->ExitProgram();
}

void frmProject::RunHeldClose()
{
    m_pMainWindow->RunHeldClose();
}

void frmProject::KeepPainting()
{
    Ui::DispatchPaintEvents();
}

}  // namespace Tamrovel::Recorder
