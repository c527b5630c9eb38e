// An imported slide show, rewritten by ScriptTidy, run in our WebKit pane: the recorder's calls
// into the slide frame PPTSld work there as they did in Internet Explorer.
// ctest-labels: office
#include "htmlpane/WebBrowser2Ex.h"
#include "lecturecapture/ProjectSetting.h"
#include "foundation/tests/support/TempFolder.h"
#include "support/RecorderFixtures.h"
#include "support/SlideFrame.h"

#include "../../htmlpane/tests/support/UiTestApp.h"

#include "foundation/TextFile.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

using namespace Tamrovel;
using namespace Tamrovel::Control::MFC;
using namespace Tamrovel::Test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

// A red square of 12 x 12 pixels as the pointer picture.
const char kPointer[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x0C\x00\x00\x00\x0C\x08\x02\x00\x00"
    "\x00\xD9\x17\xCB\xB0\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9C\x63\x78\x20\x20\x40\x10\x31\x8C\x2A\x1A\x8C\x8A\x00"
    "\x5E\x0F\x90\x01\x26\xEB\x05\x3C\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

class SlideShow : public testing::Test {
protected:
    void SetUp() override
    {
        m_pane.SetFileAccessFromFiles(true);
        m_frame = ShowPaneInFrame(m_pane, "幻灯片放映", 1050);
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override
    {
        m_pane.DestroyWindow();
        m_frame->Destroy();
        PumpEvents(50ms);
    }

    std::string Slide(const std::string& expression) { return Testing::SlideFrameValue(m_pane, expression); }
    bool WaitForSlide(const std::string& expression, const std::string& expected)
    {
        return PumpUntil([&] { return Slide(expression) == expected; }, 20s);
    }

    Testing::CTempFolder m_temp;
    wxFrame* m_frame = nullptr;
    CWebBrowser2Ex m_pane;
};

}  // namespace

TEST_F(SlideShow, TheRewrittenShowAnswersTheRecordersCalls)
{
    Testing::UseBuildProgramFolder();
    const fs::path deck = Testing::MakeDeck(m_temp.Path(), "lesson", {"课程简介", "第二张幻灯片", "结束"});
    ASSERT_FALSE(deck.empty());
    Recorder::CProjectSetting ps;
    ps.ProjectFolder = (m_temp / "project").string();
    ps.PPTFile = deck.string();
    fs::create_directories(ps.ProjectFolder);
    ps.ConvertPPTToHtm();
    File::SaveTextFile(ps.GetMouseFile(), std::string(kPointer, sizeof kPointer - 1));

    ASSERT_TRUE(m_pane.NavigateAndWait("file://" + (ps.GetPPTHtmFolder() / "fullscreen.htm").string()))
        << m_pane.GetWaitExpired();
    ASSERT_TRUE(WaitForSlide("!!w.document.getElementById('mouseDiv')", "true")) << Slide("w.location.href");
    EXPECT_EQ(Slide("w.HasInternalAnimation()"), "false");

    // MoveMouse scales into the slide area; ShowMouse hides and shows the pointer.
    const int width = std::stoi(Slide("w.SlideObj.style.pixelWidth"));
    ASSERT_GT(width, 100);
    Slide("w.SetMouseHotSpot(2, 3)");
    Slide("w.MoveMouse(100, 50, 200, 200)");
    EXPECT_EQ(Slide("w.mouseDiv.style.left"), std::to_string(width / 2 - 2) + "px");
    Slide("w.ShowMouse(false)");
    EXPECT_EQ(Slide("w.getComputedStyle(w.mouseDiv).display"), "none");
    Slide("w.ShowMouse(true)");
    EXPECT_EQ(Slide("w.getComputedStyle(w.mouseDiv).display"), "block");

    // A click of the user's own does not advance the show; GoNext does.
    Slide("w.SlideObj.click()");
    PumpEvents(500ms);
    EXPECT_EQ(Slide("w.location.pathname.split('/').pop()"), "slide0001.htm");
    Slide("w.GoNext()");
    ASSERT_TRUE(WaitForSlide("w.location.pathname.split('/').pop()", "slide0002.htm"));
    ASSERT_TRUE(WaitForSlide("!!w.document.getElementById('mouseDiv')", "true"));
    Slide("w.MoveMouse(60, 80, 200, 200)");
    // The context menu stays closed and the end of the show does nothing.
    EXPECT_EQ(Slide("w.document.oncontextmenu()"), "false");
    EXPECT_EQ(Slide("w.EndShow()"), "false");

    PumpEvents(1500ms);
    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / "RecorderSlideShow.png";
    ASSERT_TRUE(SaveWindowScreenshot(m_pane.GetWebView(), png));
    EXPECT_GT(fs::file_size(png), 1000u);
}
