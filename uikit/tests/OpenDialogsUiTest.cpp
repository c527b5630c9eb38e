// The program's one list of open modal dialogs: innermost last while they show, and empty once
// they end, also when another hook answered a dialog before it showed; each shows at least at its
// sizer's size, centred over its parent, with the focus in its first box.

#include "uikit/OpenDialogs.h"

#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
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

// A dialog left smaller than its sizer needs (as the first dialog of a run was, its buttons squashed
// to slivers at the screen's corner) shows at its sizer's size; one made larger keeps its size; both
// centred over their parent.
TEST(OpenDialogsUiTest, ADialogShowsAtItsSizersSizeCentredOverItsParent)
{
    COpenDialogs::Get();
    wxFrame parent(nullptr, wxID_ANY, "parent", wxPoint(40, 60), wxSize(900, 700));
    parent.Show();
    ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return parent.IsShownOnScreen(); }, std::chrono::seconds(10)));
    Tamrovel::Test::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
    for (const wxSize made : {wxSize(40, 12), wxSize(600, 400)}) {
        wxDialog dialog(&parent, wxID_ANY, "placed");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* ok = new wxButton(&dialog, wxID_OK, wxString::FromUTF8("确定(&O)"));
        row->Add(ok, 0, wxALL, 8);
        row->Add(new wxButton(&dialog, wxID_CANCEL, wxString::FromUTF8("取消(&C)")), 0, wxALL, 8);
        dialog.SetSizer(row);
        dialog.SetSize(made);
        wxRect shown;
        wxSize button;
        dialog.CallAfter([&] {
            Tamrovel::Test::PumpUntil([&] { return dialog.IsShownOnScreen(); }, std::chrono::seconds(10));
            Tamrovel::Test::PumpUntil([] { return false; }, std::chrono::milliseconds(500));
            shown = dialog.GetScreenRect();
            button = ok->GetSize();
            dialog.EndModal(wxID_OK);
        });
        dialog.ShowModal();
        SCOPED_TRACE(made.x);
        EXPECT_GE(button.x, ok->GetBestSize().x);
        EXPECT_GE(button.y, ok->GetBestSize().y);
        EXPECT_GE(shown.width, made.x);
        const wxPoint centre = parent.GetScreenRect().GetPosition() + parent.GetScreenRect().GetSize() / 2;
        const wxPoint dialogCentre = shown.GetPosition() + shown.GetSize() / 2;
        EXPECT_LE(std::abs(dialogCentre.x - centre.x), 30) << dialogCentre.x << " " << centre.x;
        EXPECT_LE(std::abs(dialogCentre.y - centre.y), 30) << dialogCentre.y << " " << centre.y;
    }
}

namespace {

// Where the keyboard focus is once the dialog shows on the screen and has settled.
wxWindow* FocusOnceShown(wxDialog& dialog)
{
    wxWindow* focus = nullptr;
    dialog.CallAfter([&] {
        Tamrovel::Test::PumpUntil([&] { return dialog.IsShownOnScreen() && wxWindow::FindFocus(); },
                                  std::chrono::seconds(10));
        Tamrovel::Test::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        focus = wxWindow::FindFocus();
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    return focus;
}

}  // namespace

// A dialog opens with the keyboard in its first control that takes typing, not on its default
// button, so that what the user types first lands in the first box; a dialog that put the focus
// somewhere itself keeps it there.
TEST(OpenDialogsUiTest, ADialogOpensWithTheFocusInItsFirstBoxUnlessItChoseAnother)
{
    COpenDialogs::Get();
    for (const bool chosen : {false, true}) {
        wxDialog dialog(nullptr, wxID_ANY, "focus");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(&dialog, wxID_ANY, wxString::FromUTF8("原密码(&O)")), 0, wxALL, 8);
        auto* first = new wxTextCtrl(&dialog, wxID_ANY);
        auto* second = new wxTextCtrl(&dialog, wxID_ANY);
        column->Add(first, 0, wxEXPAND | wxALL, 8);
        column->Add(second, 0, wxEXPAND | wxALL, 8);
        column->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
        dialog.SetSizerAndFit(column);
        if (chosen)
            second->SetFocus();
        wxWindow* focus = FocusOnceShown(dialog);
        SCOPED_TRACE(chosen);
        EXPECT_EQ(focus, chosen ? second : first);
    }
}

// A book of pages without tabs, as a wizard holds its pages, is no box of its own: the dialog opens
// in the first box of the page shown, past the check box before it and not in a hidden page's box,
// or in the first box after the book when the page shown has none.
TEST(OpenDialogsUiTest, ADialogOpensInTheFirstBoxOfTheShownPageOfItsBook)
{
    COpenDialogs::Get();
    for (const bool pageHasBox : {true, false}) {
        SCOPED_TRACE(pageHasBox ? "the page shown has a box" : "the page shown has none");
        wxDialog dialog(nullptr, wxID_ANY, "book");
        auto* book = new wxSimplebook(&dialog);
        auto* hidden = new wxPanel(book);
        auto* hiddenColumn = new wxBoxSizer(wxVERTICAL);
        hiddenColumn->Add(new wxTextCtrl(hidden, wxID_ANY), 0, wxEXPAND);
        hidden->SetSizer(hiddenColumn);
        auto* shown = new wxPanel(book);
        auto* shownColumn = new wxBoxSizer(wxVERTICAL);
        shownColumn->Add(new wxCheckBox(shown, wxID_ANY, wxString::FromUTF8("合申报网站一起合成")));
        wxTextCtrl* pageBox = pageHasBox ? new wxTextCtrl(shown, wxID_ANY) : nullptr;
        if (pageBox)
            shownColumn->Add(pageBox, 0, wxEXPAND);
        shown->SetSizer(shownColumn);
        book->AddPage(hidden, wxString());
        book->AddPage(shown, wxString(), true);
        auto* after = new wxTextCtrl(&dialog, wxID_ANY);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(book, 1, wxEXPAND | wxALL, 8);
        column->Add(after, 0, wxEXPAND | wxALL, 8);
        column->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
        dialog.SetSizerAndFit(column);
        EXPECT_EQ(FocusOnceShown(dialog), pageHasBox ? static_cast<wxWindow*>(pageBox) : after);
    }
}
