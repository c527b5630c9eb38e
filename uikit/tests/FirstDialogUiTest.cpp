// The first window of a run, a dialog without a parent made at its size as a program's main dialog
// is (MirrorAgent's), shows centred on the screen, not at its corner: it shows before wx knows the
// size of the window manager's frame, which no later window of the run does (so this test is the
// only one of its program).

#include "uikit/OpenDialogs.h"

#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include <cstdlib>

using Tamrovel::Ui::COpenDialogs;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

TEST(FirstDialogUiTest, ADialogWithoutParentShowsCentredOnTheScreen)
{
    COpenDialogs::Get();
    wxDialog dialog(nullptr, wxID_ANY, wxString::FromUTF8("同步"), wxDefaultPosition, wxSize(760, 440),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxButton(&dialog, wxID_CANCEL, wxString::FromUTF8("取消(&C)")), 0, wxALIGN_RIGHT | wxALL, 8);
    dialog.SetSizer(column);
    wxRect shown;
    dialog.CallAfter([&] {
        Tamrovel::Test::PumpUntil([&] { return dialog.IsShownOnScreen(); }, std::chrono::seconds(10));
        Tamrovel::Test::PumpUntil([] { return false; }, std::chrono::milliseconds(800));
        shown = dialog.GetScreenRect();
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxPoint centre = screen.GetPosition() + screen.GetSize() / 2;
    const wxPoint dialogCentre = shown.GetPosition() + shown.GetSize() / 2;
    EXPECT_GE(shown.width, 760);
    EXPECT_LE(std::abs(dialogCentre.x - centre.x), 30) << shown.x << "," << shown.y << " on " << screen.width;
    EXPECT_LE(std::abs(dialogCentre.y - centre.y), 30) << shown.x << "," << shown.y << " on " << screen.height;
}
