// A picture window on a real display: the display draws the picture as soon as the window manager
// maps the window, while the UI thread dispatches nothing and paints nothing.

#include "uikit/FrameOnScreen.h"
#include "uikit/PictureWindow.h"
#include "uikit/UiWait.h"

#include "promptkit/tests/support/DialogDriver.h"
#include "promptkit/tests/support/ScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <chrono>
#include <filesystem>

using namespace Tamrovel;
using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

// A frame without decorations that is mapped as it shows, as a splash is.
class CPictureFrame : public wxFrame {
public:
    explicit CPictureFrame(const wxSize& size)
        : wxFrame(nullptr, wxID_ANY, "PictureWindow", wxDefaultPosition, size, wxBORDER_NONE | wxFRAME_NO_TASKBAR)
    {
        m_deferShow = false;
    }
};

// Four coloured quarters and a band across them: a window of one colour, or the picture moved or
// turned, does not pass for it.
wxImage Quarters()
{
    wxImage image(160, 100);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const bool band = y >= 45 && y < 55;
            const unsigned char red = band ? 250 : (x < 80 ? 200 : 20);
            const unsigned char green = band ? 250 : (y < 50 ? 150 : 30);
            const unsigned char blue = band ? 20 : (x < 80 && y < 50 ? 40 : 220);
            image.SetRGB(x, y, red, green, blue);
        }
    return image;
}

}  // namespace

TEST(PictureWindow, TheDisplayDrawsThePictureWithoutAnEventOfTheProgram)
{
    const wxImage picture = Quarters();
    auto* frame = new CPictureFrame(picture.GetSize());
    frame->CentreOnScreen();
    ASSERT_TRUE(Ui::ShowPictureWindow(frame, wxBitmap(picture)));
    // From here the UI thread dispatches nothing, as while the program makes its main frame: the
    // window manager maps the window and the display fills it on their own.
    ASSERT_TRUE(Tamrovel::Test::WaitViewableWithoutEvents(*frame, 10s))
        << "the window was not mapped without the event loop";
    const std::filesystem::path png = std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" / "PictureWindow.png";
    ASSERT_TRUE(Tamrovel::Test::SaveScreenArea(Ui::FrameOnScreen(*frame), png));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxImage shown(wxString(png.string()), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shown.IsOk());
    ASSERT_EQ(shown.GetSize(), picture.GetSize());
    EXPECT_EQ(Tamrovel::Test::DifferingPixels(shown, picture), 0) << "pixels that differ from the picture";
    frame->Destroy();
    Ui::DispatchWaitingEvents();
}
