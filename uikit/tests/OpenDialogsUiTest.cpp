// The program's one list of open modal dialogs: innermost last while they show, and empty once
// they end, also when another hook answered a dialog before it showed.

#include "uikit/OpenDialogs.h"

#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>

#include <vector>

using Tamrovel::Ui::COpenDialogs;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

TEST(OpenDialogsUiTest, ListsTheDialogsShowingInnermostLastAndForgetsThemAtTheirEnd)
{
    std::vector<std::vector<wxDialog*>> seen;
    {
        // A hook that was there before the list answers the dialog before it shows: no Exit
        // follows the list's Enter, and the dialog's end takes it off.
        Tamrovel::Test::CDialogHook answering(wxID_OK, [](wxDialog*) { return int(wxID_CANCEL); });
        const COpenDialogs& open = COpenDialogs::Get();
        {
            wxDialog answered(nullptr, wxID_ANY, "answered");
            EXPECT_EQ(answered.ShowModal(), wxID_CANCEL);
        }
        EXPECT_TRUE(open.Dialogs().empty());
    }
    const COpenDialogs& open = COpenDialogs::Get();
    wxDialog outer(nullptr, wxID_ANY, "outer");
    wxDialog inner(&outer, wxID_ANY, "inner");
    outer.CallAfter([&] {
        seen.push_back(open.Dialogs());
        inner.CallAfter([&] {
            seen.push_back(open.Dialogs());
            inner.EndModal(wxID_OK);
        });
        EXPECT_EQ(inner.ShowModal(), wxID_OK);
        seen.push_back(open.Dialogs());
        outer.EndModal(wxID_OK);
    });
    EXPECT_EQ(outer.ShowModal(), wxID_OK);
    EXPECT_EQ(seen, (std::vector<std::vector<wxDialog*>>{{&outer}, {&outer, &inner}, {&outer}}));
    EXPECT_TRUE(open.Dialogs().empty());
}
