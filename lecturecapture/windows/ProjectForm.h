/*
 * Declares frmProject, the panel that owns CProjectFormLogic and serves both sides of it. The
 * IProjectWindow methods, which the panes call, mostly forward straight into the logic. The
 * IProjectFormView methods are the logic's way to show things and ask questions; that base is
 * inherited privately, so code outside the class cannot convert a frmProject to it. Panes, boxes
 * and the sash are wx child windows created by the constructor, while the form itself owns the
 * image list and the UI channel.
 */
#pragma once
// frmProject: the project window. It lays out the five panes (preview, slide list, slide show,
// toolbar, status), implements what the panes call (IProjectWindow) and shows and asks what its
// logic (CProjectFormLogic) needs. The encoder's state reports reach it through a UI channel.

#include "lecturecapture/FeruleImage.h"
#include "lecturecapture/ProjectFormLogic.h"
#include "lecturecapture/ProjectWindow.h"

#include <wx/panel.h>
#include <wx/timer.h>

#include <memory>
#include <optional>
#include <vector>

class wxImageList;

namespace Tamrovel::Dialog::MFC {
class CUiChannel;
}

namespace Tamrovel::Recorder {

class frmMain;
class wPreview;
class wSlideList;
class wWebBrowser;
class wControl;
class wStatus;
class CColumnSash;

class frmProject : public wxPanel, public IProjectWindow, private IProjectFormView {
public:
    frmProject(frmMain* mainWindow, IEncoder& encoder);
    ~frmProject() override;

    // Binding a project (frmProject.ProjectSetting write).
    void SetProjectSetting(const CProjectSetting& setting);
    // Read through the logic, which holds the bound setting.
    const CProjectSetting& ProjectSetting() const { return m_logic.ProjectSetting(); }
    // Gives direct access to the logic, past the forwarding methods below.
    CProjectFormLogic& Logic() { return m_logic; }
    void CloseWindow();

    // IProjectWindow
    int EncoderStatus() const override { return m_logic.EncoderStatus(); }
    bool InRecording() const override { return m_logic.InRecording(); }
    void StartRecord() override { m_logic.StartRecord(); }
    void PauseRecord() override { m_logic.PauseRecord(); }
    void StopRecord() override { m_logic.StopRecord(); }
    void PPTGoNext() override { m_logic.PPTGoNext(); }
    bool CanGoNext() override { return m_logic.CanGoNext(); }
    bool HasNextSlide() override { return m_logic.HasNextSlide(); }
    void NavigateToSlide(int index) override { m_logic.NavigateToSlide(index); }
    void PreviewResult() override { m_logic.PreviewResult(); }
    void UpdateUrlState(const std::string& url) override { m_logic.UpdateUrlState(url); }
    void UpdateFeruleType(int feruleIndex) override { m_logic.UpdateFeruleType(feruleIndex); }
    void ShowFerule(bool show, bool force) override { m_logic.ShowFerule(show, force); }
    void AddMouseMoveScript(int x, int y) override { m_logic.AddMouseMoveScript(x, y); }
    // Defined in the .cpp file, where it also only forwards to the logic.
    void AddSetScaleScript(int width, int height, bool force) override;
    void ShowFullScreen(bool full) override { m_logic.ShowFullScreen(full); }
    void UpdatePPTCaption(int slideIndex, const std::string& caption) override
    {
        m_logic.UpdatePPTCaption(slideIndex, caption);
    }

    // Plain pointers to child windows; wx destroys them along with this panel.
    wWebBrowser* SlidePane() const { return m_pWebBrowser; }
    wControl* ToolbarPane() const { return m_pControl; }
    wSlideList* SlideListPane() const { return m_pSlideList; }
    wStatus* StatusPane() const { return m_pStatus; }
    wPreview* PreviewPane() const { return m_pPreview; }
    CColumnSash* Sash() const { return m_pSash; }

private:
    // IProjectFormView
    bool AskYesNo(const std::string& text) override;
    bool AskPaused(const std::string& text) override;
    bool AskRetryWrite(const std::filesystem::path& finalStream) override;
    void ShowMessage(const std::string& text) override;
    void SetCaption(const std::string& caption) override;
    void ShowSlideTitles(const std::vector<std::string>& titles) override;
    void SetSlideCaption(int index, const std::string& caption) override;
    void SelectSlide(int index) override;
    void NavigateSlideShow(const std::filesystem::path& page, bool wait) override;
    void ShowSlidePage(const std::string& page, bool wait) override;
    void SlideGoNext() override;
    bool HasInternalAnimation() override;
    void GetSlideBrowserSize(int& width, int& height) override;
    void SetPreviewText(const std::string& text) override;
    uintptr_t PreviewWindowHandle() override;
    void SetPointer(int feruleIndex) override;
    int BoundFeruleIndex() override;
    bool CopyPointerPicture(int feruleIndex, const std::filesystem::path& target) override;
    void GetPointerHotSpot(int feruleIndex, int& x, int& y) override;
    void RefreshPanes(int state, bool pointerShown, bool fullScreen) override;
    void SetNextEnabled(bool enabled) override;
    void ShowElapsedTime(long long milliseconds) override;
    void SetTimerRunning(bool running) override;
    void SetBusyCursor(bool busy) override;
    void SetMainWindowVisible(bool visible) override;
    void ApplyFullScreen(bool full) override;
    void HideWindow() override;
    void OpenInputSettings() override;
    void ExitProgram() override;
    void RunHeldClose() override;
    void KeepPainting() override;

    void LayoutPanes();
    // The pointers' pictures for the picker, made once.
    wxImageList* PointerPictures(const std::vector<FeruleImage>& ferules);
    void OnSize(wxSizeEvent& event);

    // The frame this panel is a child of; titles, exit codes and project settings go through it.
    frmMain* m_pMainWindow;
    // A reference: the encoder must outlive the form, because the destructor still clears its
    // listeners and resets it.
    IEncoder& m_encoder;
    // Built with the encoder, this form as its view, and a clock read from the encoder's running
    // time.
    CProjectFormLogic m_logic;
    // Shared, so the listener closures held by the encoder keep the channel alive; Close then
    // makes it drop their posts.
    std::shared_ptr<Dialog::MFC::CUiChannel> m_pChannel;
    // Started and stopped by the logic through SetTimerRunning; each tick calls the logic's
    // OnTimer.
    wxTimer m_tmStatus;
    // Created lazily by PointerPictures and kept for the form's lifetime.
    std::unique_ptr<wxImageList> m_pPointerPictures;
    // Each box holds one pane and is moved by LayoutPanes.
    wxPanel* m_pPreviewBox = nullptr;
    wxPanel* m_pSlideListBox = nullptr;
    wxPanel* m_pSlideShowBox = nullptr;
    wxPanel* m_pToolbarBox = nullptr;
    wxPanel* m_pStatusBox = nullptr;
    wPreview* m_pPreview = nullptr;
    wSlideList* m_pSlideList = nullptr;
    wWebBrowser* m_pWebBrowser = nullptr;
    wControl* m_pControl = nullptr;
    wStatus* m_pStatus = nullptr;
    CColumnSash* m_pSash = nullptr;
    // The left column's width the teacher dragged the sash to; until then the layout's own.
    std::optional<int> m_leftWidth;
};

}  // namespace Tamrovel::Recorder
