// GTK's "open with" dialog shown by the chooser over a real window.

#include "promptkit/OpenWithChooser.h"

#include "support/DialogDriver.h"
#include "support/ScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <fstream>

using namespace Tamrovel::Test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

// The chooser's GTK dialog among the open windows; null while there is none.
GtkWidget* FindChooserDialog()
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
        if (GTK_IS_APP_CHOOSER_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
            found = GTK_WIDGET(item->data);
    g_list_free(windows);
    return found;
}

bool SaveScreen(const fs::path& png)
{
    int width = 0, height = 0;
    wxDisplaySize(&width, &height);
    return SaveScreenArea(wxRect(0, 0, width, height), png);
}

}  // namespace

TEST(OpenWithChooser, ShowsTheDesktopDialogOverItsOwnerAndACancelChoosesNothing)
{
    wxFrame frame(nullptr, wxID_ANY, "课程", wxDefaultPosition, wxSize(640, 480));
    frame.Show();
    ASSERT_TRUE(PumpUntil([&] { return frame.IsShownOnScreen(); }, 5s));
    const fs::path file = MakeTempFolder("openwith") / "讲义.suite-unknown-type";
    std::ofstream(file, std::ios::binary) << std::string("\0\1\2\3", 4);

    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / "OpenWithChooser.png";
    bool shown = false;
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkWidget* dialog = FindChooserDialog();
        // Give the dialog a moment to draw its list before it is captured and cancelled.
        if (!dialog || ++ticks < 8)
            return;
        shown = true;
        timer.Stop();
        SaveScreen(png);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    });
    timer.Start(100);

    COpenWithChooser chooser(&frame);
    EXPECT_EQ(chooser.ChooseProgram(file, "application/octet-stream"), "");
    timer.Stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fs::exists(png));
}
