#include "UiTestApp.h"

#include "htmlpane/EventWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <atomic>
#include <fstream>
#include <random>
#include <unistd.h>

namespace Tamrovel::Test {

namespace {

// Runs the tests from inside the application's main loop, as the programs' handlers run.
class CTestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        // A timer, so that the tests run as the programs' handlers do, outside idle processing.
        m_start.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_result = RUN_ALL_TESTS();
            ExitMainLoop();
        });
        m_start.StartOnce(1);
        return true;
    }
    int OnExit() override { return m_result; }

private:
    wxTimer m_start;
    int m_result = 1;
};

}  // namespace

int RunUiTests(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new CTestApp);
    return wxEntry(argc, argv);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // Idle time too, so that windows given to Destroy go.
    return Control::MFC::WaitWithEvents([&] {
        wxTheApp->ProcessIdle();
        return done();
    }, limit);
}

void PumpEvents(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

std::filesystem::path MakeTempFolder(const std::string& name)
{
    static std::atomic<int> counter{0};
    std::random_device rd;
    const auto folder = std::filesystem::path(SUITE_BINARY_DIR) / "tmp" /
                        (name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                         std::to_string(rd() % 100000));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool SaveWindowScreenshot(wxWindow* window, const std::filesystem::path& png)
{
    wxWindow* top = wxGetTopLevelParent(window);
    if (!top)
        return false;
    top->Raise();
    PumpEvents(std::chrono::milliseconds(300));
    const wxRect rect = top->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    std::filesystem::create_directories(png.parent_path());
    return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(png.string()), wxBITMAP_TYPE_PNG);
}

}  // namespace Tamrovel::Test
