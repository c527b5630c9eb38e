// The classroom link dialog on a virtual display: guest on at start with the account fields off,
// OK refused while a field is missing, the link built from the fields.
#include "sitecomposer/windows/TvkLinkDlg.h"

#include "../../promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;

namespace {

wxTextCtrl* Edit(wxWindow* dialog, int id)
{
    // The child with that id as a text control, or nullptr when it is another kind of window.
    return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
}

TEST(TvkLinkDlgUiTest, GuestAccountAndLink)
{
    bool accountOffAtStart = false;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        // The steps run through CallAfter, once the dialog is up and its event loop running,
        // rather than inside the hook itself.
        dialog->CallAfter([&, dialog] {
            accountOffAtStart = !Edit(dialog, CTvkLinkDlg::IDC_USERNAME)->IsEnabled() &&
                                !Edit(dialog, CTvkLinkDlg::IDC_PASSWORD)->IsEnabled();
            Edit(dialog, CTvkLinkDlg::IDC_SITE)->SetValue("http://room.example/");
            // The site is filled but the course is empty, so this OK is refused with the
            // course-name message, the first of the two recorded.
            Click(dialog, wxID_OK);
            Edit(dialog, CTvkLinkDlg::IDC_COURSE)->SetValue(wxString::FromUTF8("大学 物理"));
            Edit(dialog, CTvkLinkDlg::IDC_TEACHER)->SetValue("T");
            auto* guest = dynamic_cast<wxCheckBox*>(dialog->FindWindow(CTvkLinkDlg::IDC_GUEST));
            guest->SetValue(false);
            // SetValue sends no checkbox event, so the handler is called directly to turn the
            // account fields on.
            static_cast<CTvkLinkDlg*>(dialog)->OnGuestClicked();
            // Course and teacher are filled now but the username is not, which gives the second
            // message.
            Click(dialog, wxID_OK);
            Edit(dialog, CTvkLinkDlg::IDC_USERNAME)->SetValue("visitor");
            // The ampersand must come out percent-encoded in the link, as %26.
            Edit(dialog, CTvkLinkDlg::IDC_PASSWORD)->SetValue("p&1");
            Click(dialog, wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    CTvkLinkDlg dialog(nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(accountOffAtStart);
    // Exactly two refusals: the third OK closed the dialog with wxID_OK.
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[0].text, "请您输入课程名！");
    EXPECT_EQ(hook.messages[1].text, "请您输入用户名！");
    EXPECT_EQ(dialog.m_strLink,
              "http://room.example/Root/EnterCourse.asp?CourseName=%B4%F3%D1%A7+%CE%EF%C0%ED&TeacherName=T"
              "&UserName=visitor&Password=p%261");
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
