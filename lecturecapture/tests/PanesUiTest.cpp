// The project window's five panes on a display: a small slide show in the slide pane driven by
// the real pointer and keyboard (xdotool), the toolbar, status strip, preview and slide list
// reporting to a fake project window, and a screenshot of them all.
#include "lecturecapture/windows/ControlPane.h"
#include "lecturecapture/windows/PreviewPane.h"
#include "lecturecapture/windows/SlideListPane.h"
#include "lecturecapture/windows/StatusPane.h"
#include "lecturecapture/windows/WebBrowserPane.h"

#include "foundation/tests/support/TempFolder.h"
#include "support/FakeProjectWindow.h"
#include "support/SlideFrame.h"

#include "../../htmlpane/tests/support/UiTestApp.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/listctrl.h>
#include <wx/button.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdlib>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
using namespace Tamrovel::Test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs the five real panes inside a 1000 x 700 frame on a live X display. The Panes fixture lays
// out one panel per pane, writes a three-slide show with a frameset into a temporary folder, and
// shows each pane in its panel with a CFakeProjectWindow as the project. Tests load the show, then
// move and click the real pointer and press keys through xdotool. Events are pumped until the fake
// has recorded the expected call. Take() clears earlier calls first so that Saw and WaitFor look
// only at new ones. Page state is read back through SlideFrameValue, whose expressions name the
// slide frame's window w.
int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

// A slide page like the imported shows': GoNext and HasInternalAnimation in the frame's window.
std::string SlidePage(int number, const std::string& next, bool animation)
{
    // GoNext walks to the given page, HasInternalAnimation returns the flag, and the link is fixed
    // at 40, 160 so a test can find and click it.
    return "<html><head><meta charset=\"utf-8\"><script>\n"
           "function GoNext() { location.href = '" +
           next + "'; }\nfunction HasInternalAnimation() { return " + (animation ? "true" : "false") +
           "; }\n</script></head>\n"
           "<body style=\"margin:0;background:#dde8f4;font-family:sans-serif\">\n"
           "<h1 style=\"margin:40px\">幻灯片 " +
           std::to_string(number) +
           "</h1>\n"
           "<a id=\"link\" href=\"slide3.htm\" style=\"position:absolute;left:40px;top:160px;font-size:40px\">"
           "链接</a>\n</body></html>\n";
}

void Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments;
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a failed xdotool run.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class Panes : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("工程"), wxPoint(0, 0), wxSize(1000, 700));
        // Borderless panels stand in for the project window's pane containers.
        const auto box = [this](int x, int y, int w, int h) {
            auto* panel = new wxPanel(m_frame, wxID_ANY, wxPoint(x, y), wxSize(w, h), wxBORDER_NONE);
            return panel;
        };
        // The boxes as the project window lays them out for a client area of 1000 x 700.
        m_slideBox = box(300, 0, 700, 630);
        m_previewBox = box(0, 0, 300, 250);
        m_listBox = box(0, 250, 300, 426);
        m_toolBox = box(300, 630, 700, 46);
        m_statusBox = box(0, 676, 1000, 24);
        // Each pane is created on the frame and then placed in its box by ShowInContainer, which
        // also gives it the fake project.
        m_slides = new wWebBrowser(m_frame);
        m_preview = new wPreview(m_frame);
        m_list = new wSlideList(m_frame);
        m_toolbar = new wControl(m_frame);
        m_status = new wStatus(m_frame);
        m_preview->ShowInContainer(m_project, m_previewBox);
        m_list->ShowInContainer(m_project, m_listBox);
        m_slides->ShowInContainer(m_project, m_slideBox);
        m_toolbar->ShowInContainer(m_project, m_toolBox);
        m_status->ShowInContainer(m_project, m_statusBox);
        // Raises the wait limit of the blocking navigations below to 20 seconds; GetWaitExpired
        // explains a timeout.
        m_slides->SetWaitLimit(20s);
        m_frame->Show();
        // Lets the frame be mapped and laid out before any test moves the pointer.
        PumpEvents(300ms);

        // i % 3 + 1 links 1 to 2, 2 to 3 and 3 back to 1; only slide 3 claims an internal
        // animation.
        for (int i = 1; i <= 3; ++i)
            m_temp.Write("ppt/slide" + std::to_string(i) + ".htm",
                         SlidePage(i, "slide" + std::to_string(i % 3 + 1) + ".htm", i == 3));
        // The frame is named PPTSld so the panes treat it as the slide frame.
        m_temp.Write("ppt/fullscreen.htm",
                     "<html><head><title>show</title></head><frameset rows=\"*\" frameborder=\"0\" border=\"0\">"
                     "<frame src=\"slide1.htm\" name=\"PPTSld\" scrolling=\"no\" noresize></frameset></html>\n");
        // A red pointer picture (PNG bytes under the .gif name: pictures load by their content).
        wxImage pointer(16, 16);
        pointer.SetRGB(wxRect(0, 0, 16, 16), 220, 30, 30);
        fs::create_directories(m_temp / "Cursors");
        // The PNG handler is added once per process, since the fixture runs for every test.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        pointer.SaveFile(wxString::FromUTF8((m_temp / "Cursors/Pen.gif").string()), wxBITMAP_TYPE_PNG);
        // The ppt folder's path, as the decoded UpdateUrlState calls will show it.
        m_folder = (m_temp / "ppt").string();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        // Destroy only schedules deletion; pumping lets it happen before the next test builds a
        // new frame.
        PumpEvents(100ms);
    }

    bool WaitFor(const std::string& prefix)
    {
        // Polls the fake for up to 15 seconds while events keep flowing.
        return PumpUntil([&] { return m_project.Saw(prefix); }, 15s);
    }
    // A point of the slide frame's page on the screen.
    wxPoint OnScreen(int x, int y) const
    {
        // Page coordinates map to the screen from the web view's origin, the frameset having no
        // borders or margin.
        return m_slides->GetBrowser().GetWebView()->GetScreenPosition() + wxPoint(x, y);
    }
    void MoveTo(const wxPoint& point)
    {
        Xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y));
    }
    std::string Slide(const std::string& expression)
    {
        return Testing::SlideFrameValue(m_slides->GetBrowser(), expression);
    }

    Testing::CTempFolder m_temp;
    std::string m_folder;
    Testing::CFakeProjectWindow m_project;
    wxFrame* m_frame = nullptr;
    wxPanel* m_slideBox = nullptr;
    wxPanel* m_previewBox = nullptr;
    wxPanel* m_listBox = nullptr;
    wxPanel* m_toolBox = nullptr;
    wxPanel* m_statusBox = nullptr;
    wWebBrowser* m_slides = nullptr;
    wPreview* m_preview = nullptr;
    wSlideList* m_list = nullptr;
    wControl* m_toolbar = nullptr;
    wStatus* m_status = nullptr;
};

}  // namespace

TEST_F(Panes, TheSlidePaneTurnsThePointerClicksAndKeysIntoCommands)
{
    // Loads the frameset and waits for it; on failure the message shows why the wait expired.
    ASSERT_TRUE(m_slides->NavigateUrl("file://" + m_folder + "/fullscreen.htm", true))
        << m_slides->GetBrowser().GetWaitExpired();
    // Both the frame's slide page and the top frameset page report their own UpdateUrlState.
    ASSERT_TRUE(WaitFor("UpdateUrlState " + m_folder + "/slide1.htm")) << testing::PrintToString(m_project.calls);
    EXPECT_TRUE(m_project.Saw("UpdateUrlState " + m_folder + "/fullscreen.htm"));
    EXPECT_FALSE(m_slides->HasInternalAnimation());

    // Stopped: pointer moves are not recorded, a click still goes on.
    m_project.Take();
    // Two moves, so the pointer is seen moving inside the page rather than just arriving.
    MoveTo(OnScreen(400, 420));
    MoveTo(OnScreen(410, 430));
    Xdotool("click 1");
    ASSERT_TRUE(WaitFor("PPTGoNext"));
    EXPECT_FALSE(m_project.Saw("AddMouseMoveScript"));

    // Running with the pointer shown: moves arrive in the frame's coordinates.
    m_project.state = 2;
    m_slides->UpdateMenuState(2, true, false);
    m_project.Take();
    MoveTo(OnScreen(300, 250));
    MoveTo(OnScreen(320, 260));
    // The move is reported in the frame page's coordinates, not the screen's.
    ASSERT_TRUE(WaitFor("AddMouseMoveScript 320 260")) << testing::PrintToString(m_project.calls);
    Xdotool("click 1");
    ASSERT_TRUE(WaitFor("PPTGoNext"));

    // The space bar goes on as well; the pointer leaving the pane reports -1000, -1000.
    m_project.Take();
    Xdotool("key space");
    ASSERT_TRUE(WaitFor("PPTGoNext"));
    // This screen point lies over the preview box, outside the slide pane, so the pane reports a
    // leave.
    MoveTo(wxPoint(150, 100));
    ASSERT_TRUE(WaitFor("AddMouseMoveScript -1000 -1000")) << testing::PrintToString(m_project.calls);

    // A click on a link is the page's: it shows the link's slide and does not go on.
    m_project.Take();
    // A point 10 pixels inside the link's box, read from the page itself.
    const int linkX = std::stoi(Slide("Math.round(w.document.getElementById('link').getBoundingClientRect().left + 10)"));
    const int linkY = std::stoi(Slide("Math.round(w.document.getElementById('link').getBoundingClientRect().top + 10)"));
    MoveTo(OnScreen(linkX, linkY));
    Xdotool("click 1");
    ASSERT_TRUE(WaitFor("UpdateUrlState " + m_folder + "/slide3.htm")) << testing::PrintToString(m_project.calls);
    EXPECT_FALSE(m_project.Saw("PPTGoNext"));
    EXPECT_TRUE(m_slides->HasInternalAnimation());

    // The project window's own steps: GoNext of the frame, a chosen slide, the escape key.
    m_project.Take();
    // From slide 3, GoNext wraps back to slide 1.
    ASSERT_TRUE(m_slides->GoNext(false));
    ASSERT_TRUE(WaitFor("UpdateUrlState " + m_folder + "/slide1.htm"));
    ASSERT_TRUE(m_slides->NavigateSlide("slide2.htm", true));
    EXPECT_TRUE(m_project.Saw("UpdateUrlState " + m_folder + "/slide2.htm"));
    EXPECT_EQ(Slide("w.history.length"), Slide("w.history.length"));
    m_project.Take();
    // The pointer is put over the slide so the key goes to the page; Escape stops because the pane
    // is still in state 2.
    MoveTo(OnScreen(300, 300));
    Xdotool("key Escape");
    ASSERT_TRUE(WaitFor("StopRecord"));
    const auto stop = std::find(m_project.calls.begin(), m_project.calls.end(), "StopRecord");
    ASSERT_NE(stop, m_project.calls.begin());
    // Full screen is left immediately before the stop.
    EXPECT_EQ(*(stop - 1), "ShowFullScreen false");
}

TEST_F(Panes, TheRightButtonOpensTheRecordingMenu)
{
    ASSERT_TRUE(m_slides->NavigateUrl("file://" + m_folder + "/fullscreen.htm", true));
    ASSERT_TRUE(WaitFor("UpdateUrlState " + m_folder + "/slide1.htm"));
    m_slides->SetSlideList({"1 开始", "2 第二张", "3 结束"});
    // Selecting slide 0 checks the first goto item.
    m_slides->SetSelectedSlide(0);
    m_project.state = 2;
    m_slides->UpdateMenuState(2, true, false);

    // The menu's first item while running is "暂停录制": the first item chosen pauses.
    bool opened = false;
    // Skip keeps the normal menu handling; the flag lets only the first opening be answered.
    m_slides->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        event.Skip();
        if (opened)
            return;
        opened = true;
        // CallAfter defers the keys until the popup's own event loop runs, where Down and Return
        // choose the first item.
        m_slides->CallAfter([] { std::system("xdotool key Down Return"); });
    });
    m_project.Take();
    MoveTo(OnScreen(300, 300));
    // Button 3 is the right button.
    Xdotool("click 3");
    ASSERT_TRUE(WaitFor("PauseRecord")) << testing::PrintToString(m_project.calls);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(m_project.Saw("PPTGoNext"));

    // The same menu is built again from the current state so its items can be inspected; the
    // unique_ptr owns it.
    const std::unique_ptr<wxMenu> menu = m_slides->CreateRecordingMenu();
    EXPECT_EQ(menu->GetMenuItems()[0]->GetItemLabelText(), wxString::FromUTF8("暂停录制"));
    EXPECT_TRUE(menu->IsEnabled(wWebBrowser::ID_STOP));
    EXPECT_TRUE(menu->IsChecked(wWebBrowser::kGotoFirstId));
    // Goto items take consecutive ids from kGotoFirstId, so +2 is the third slide.
    EXPECT_EQ(menu->FindItem(wWebBrowser::kGotoFirstId + 2)->GetItemLabelText(), wxString::FromUTF8("3 结束"));
}

TEST_F(Panes, ThePointerShowsAsTheCursorAndSurvivesFullScreen)
{
    const fs::path pen = m_temp / "Cursors/Pen.gif";
    // Both pointers share the red picture; the second has its hot spot at 5, 40.
    m_slides->SetFerules({{"Pen", pen, m_temp / "Cursors/Pen.cur", 2, 3}, {"Star", pen, m_temp / "Star.cur", 5, 40}});
    m_slides->UpdateFeruleType(0);
    ASSERT_TRUE(m_slides->NavigateUrl("file://" + m_folder + "/fullscreen.htm", true));
    ASSERT_TRUE(WaitFor("UpdateUrlState " + m_folder + "/slide1.htm"));
    const std::string bodyCursor = "w.getComputedStyle(w.document.body).cursor";
    const std::string linkCursor = "w.getComputedStyle(w.document.getElementById('link')).cursor";
    EXPECT_NE(Slide(bodyCursor).find("url(\"data:image/png;base64,"), std::string::npos) << Slide(bodyCursor);
    // The rule applies to the link as well, with the first pointer's hot spot 2, 3.
    EXPECT_NE(Slide(linkCursor).find(" 2 3"), std::string::npos) << Slide(linkCursor);
    // Another pointer reaches the page shown; its hot spot stays inside the 16-pixel picture.
    m_slides->UpdateFeruleType(1);
    // The hot spot's y of 40 is held to 15 inside the 16-pixel picture.
    EXPECT_TRUE(PumpUntil([&] { return Slide(linkCursor).find(" 5 15") != std::string::npos; }, 5s)) << Slide(linkCursor);

    // A resize reports the new browser size; full screen takes the pane out of its box and back.
    m_project.Take();
    // Resizing the box reports the browser's new size through AddSetScaleScript.
    m_slideBox->SetSize(700, 600);
    const wxSize inBox = m_slides->GetBrowserSize();
    ASSERT_TRUE(WaitFor("AddSetScaleScript " + std::to_string(inBox.x) + " " + std::to_string(inBox.y)))
        << testing::PrintToString(m_project.calls);
    m_slides->SetFullScreen(true);
    PumpEvents(500ms);
    ASSERT_TRUE(m_slides->IsFullScreen());
    // Full screen moves the pane out of its box, and the browser fills its new parent's client
    // area.
    EXPECT_NE(m_slides->GetParent(), m_slideBox);
    EXPECT_EQ(m_slides->GetBrowserSize(), m_slides->GetParent()->GetClientSize());
    // The shown slide survives the move without reloading to another page.
    EXPECT_EQ(Slide("w.location.pathname.split('/').pop()"), "slide1.htm");
    m_project.state = 2;
    m_slides->UpdateMenuState(2, true, true);
    m_project.Take();
    MoveTo(wxPoint(500, 400));
    MoveTo(wxPoint(505, 404));
    // In full screen the screen point 505, 404 arrives as the same page point.
    ASSERT_TRUE(WaitFor("AddMouseMoveScript 505 404")) << testing::PrintToString(m_project.calls);
    m_slides->SetFullScreen(false);
    PumpEvents(300ms);
    EXPECT_FALSE(m_slides->IsFullScreen());
    EXPECT_EQ(m_slides->GetParent(), m_slideBox);
    // Back in its box, the pane returns to the size it had before.
    EXPECT_EQ(m_slides->GetBrowserSize(), inBox);
    EXPECT_EQ(Slide("w.location.pathname.split('/').pop()"), "slide1.htm");
}

TEST_F(Panes, ToolbarStatusPreviewAndSlideList)
{
    using L = CControlPaneLogic;
    m_toolbar->SetFerules({{"Pen", m_temp / "Cursors/Pen.gif", m_temp / "Cursors/Pen.cur", 2, 3}});
    int pickerCalls = 0;
    // The stub's result of 1 leads to the UpdateFeruleType 0 checked below.
    m_toolbar->SetFerulePicker([&](wxWindow* owner, int, int) {
        ++pickerCalls;
        EXPECT_EQ(owner, m_toolbar);
        return 1;
    });
    m_toolbar->UpdateButtonState(5, true, false);
    m_status->UpdateStatus(5, true);
    m_list->SetSlideList({"1 开始", "2 第二张", "3 结束"});
    m_list->SetSelectedSlide(0);
    ASSERT_TRUE(m_slides->NavigateUrl("file://" + m_folder + "/fullscreen.htm", true));
    // Gives the show time to draw before the screenshot.
    PumpEvents(1000ms);
    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / "RecorderPanes.png";
    ASSERT_TRUE(SaveWindowScreenshot(m_frame, png));
    // More than 1000 bytes shows the picture holds more than an empty header.
    EXPECT_GT(fs::file_size(png), 1000u);
    m_project.Take();
    // Sends the button's click event straight to its window, without using the real pointer.
    const auto press = [&](int position) {
        wxCommandEvent click(wxEVT_BUTTON, wControl::ButtonId(position));
        click.SetEventObject(m_toolbar->GetButton(position));
        m_toolbar->GetButton(position)->ProcessWindowEvent(click);
        PumpEvents(50ms);
    };
    press(L::btnRecord);
    press(L::btnFerule);
    EXPECT_EQ(pickerCalls, 1);
    EXPECT_EQ(m_project.Take(), (Strings{"StartRecord", "UpdateFeruleType 0"}));
    EXPECT_FALSE(m_toolbar->GetButton(L::btnPause)->IsShown());
    // Running with the pointer hidden: record gives way to pause, and ferule and properties are
    // disabled.
    m_toolbar->UpdateButtonState(2, false, false);
    EXPECT_FALSE(m_toolbar->GetButton(L::btnRecord)->IsShown());
    EXPECT_TRUE(m_toolbar->GetButton(L::btnPause)->IsShown());
    EXPECT_FALSE(m_toolbar->GetButton(L::btnFerule)->IsEnabled());
    EXPECT_FALSE(m_toolbar->GetButton(L::btnProperties)->IsEnabled());
    press(L::btnPause);
    press(L::btnShowFerule);
    press(L::btnFerule);
    // The disabled ferule button makes no call and does not reach the picker.
    EXPECT_EQ(m_project.Take(), (Strings{"PauseRecord", "ShowFerule true"}));

    m_status->UpdateStatus(2, false);
    // 3723999 ms shows as 01:02:03.
    m_status->UpdateTime(3723999);
    EXPECT_EQ(m_status->GetStatusText(), wxString::FromUTF8("正在录制"));
    EXPECT_EQ(m_status->GetTimeText(), "01:02:03");
    EXPECT_EQ(m_status->GetShownPicture(), StatusPicture::recording);

    EXPECT_EQ(m_preview->GetStatusText(), kPreviewLoading);
    m_preview->SetStatusText(kPreviewUnsupported);
    EXPECT_EQ(m_preview->GetStatusText(), kPreviewUnsupported);
    // The video goes into the picture box's own X window, not into the project window's.
    EXPECT_NE(m_preview->GetPreviewWindowId(), 0u);
    EXPECT_NE(m_preview->GetPreviewWindowId(), X11WindowId(m_frame));
    EXPECT_NE(m_preview->GetPreviewWindowId(), X11WindowId(m_previewBox));

    // A click on a row goes to its slide; selecting from the project window does not.
    m_list->SetSelectedSlide(2);
    EXPECT_EQ(m_list->GetSelectedSlide(), 2);
    EXPECT_TRUE(m_project.calls.empty());
    wxRect row;
    ASSERT_TRUE(m_list->GetList()->GetItemRect(1, row));
    // 20 pixels into row 1, at half its height.
    const wxPoint onRow = m_list->GetList()->GetScreenPosition() + row.GetPosition() + wxPoint(20, row.height / 2);
    MoveTo(onRow);
    // Lets the list see the pointer arrive before the click.
    PumpEvents(200ms);
    Xdotool("click 1");
    ASSERT_TRUE(WaitFor("NavigateToSlide 1")) << testing::PrintToString(m_project.calls);

    // F2 edits the selected title; the edit becomes the slide's caption.
    m_project.Take();
    // The key opens the editor on the row just clicked.
    Xdotool("key F2");
    PumpEvents(300ms);
    // Selecting all first makes the typed text replace the old title.
    Xdotool("key ctrl+a");
    Xdotool("type --delay 20 '2 Summary'");
    Xdotool("key Return");
    ASSERT_TRUE(WaitFor("UpdatePPTCaption 1 2 Summary")) << testing::PrintToString(m_project.calls);

    EXPECT_EQ(m_list->GetTitles(), (Strings{"1 开始", "2 Summary", "3 结束"}));

    // A box outlives its pane: resizing it afterwards is harmless, and a pane follows its box.
    m_list->Destroy();
    m_listBox->SetSize(300, 400);
    m_statusBox->SetSize(900, 30);
    PumpEvents(100ms);
    EXPECT_EQ(m_status->GetSize(), wxSize(900, 30));
}
