// ctest-labels: courseserver sitecomposer
// The connect wizard's real windows on a virtual display against tools/courseserver: the field
// checks, a failed log-in answered with Cancel, a user without courses kept on the login page,
// the course list sorted with its search, and Finish with the chosen course.
#include "serversession/windows/SynchroConnectWizard.h"

#include "support/LoginServer.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"
#include "uikit/NumberedPictures.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

namespace fs = std::filesystem;
using namespace Tamrovel::Dialog::MFC;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PumpUntil;

namespace {

wxTextCtrl* Edit(wxWindow* wizard, int id)
{
    return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, wizard));
}

void Type(wxWindow* wizard, int id, const std::string& text)
{
    Edit(wizard, id)->SetValue(wxString::FromUTF8(text));
}

// The side picture of a page: its bitmap control, left of every other control of the page.
wxStaticBitmap* SidePictureOf(wxWindow* page)
{
    wxStaticBitmap* picture = nullptr;
    for (wxWindow* child : page->GetChildren()) {
        if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(child))
            picture = bitmap;
    }
    if (!picture)
        return nullptr;
    for (wxWindow* child : page->GetChildren()) {
        if (child != picture && child->IsShown()) {
            EXPECT_GE(child->GetPosition().x, picture->GetRect().GetRight()) << child->GetLabel().utf8_string();
        }
    }
    return picture;
}

// Each page carries the picture down its left side, as tall as the page beside it.
void ExpectSidePicture(CSynchroConnectWizard& wizard, int index)
{
    wxWindow* page = wizard.GetPage(index)->GetWindow();
    wxStaticBitmap* picture = SidePictureOf(page);
    ASSERT_NE(picture, nullptr) << "page " << index;
    EXPECT_TRUE(picture->GetBitmap().IsOk());
    EXPECT_EQ(picture->GetBitmap().GetHeight(), 250);
    // A loaded display may hand GTK's size to a page just shown some moments later.
    PumpUntil([&] { return page->GetClientSize().y >= 250; }, std::chrono::seconds(10));
    EXPECT_GE(page->GetClientSize().y, 250);
}

TEST(ConnectWizardUiTest, LogsInChoosesACourseAndFinishes)
{
    Tamrovel::Ui::SetPictureRoot(SUITE_PROGRAM_DIR);
    CLoginServer server;
    CDialogHook hook(wxID_OK);
    std::string initialServer = server.Url();
    std::string initialUser = "empty";
    CSynchroConnectWizard wizard("向导", CLoginServer::School);
    wizard.SetParam("InitialServerURL", &initialServer);
    wizard.SetParam("InitialUserName", &initialUser);

    std::vector<std::string> listed;
    std::string details;
    wizard.CallAfter([&] {
        ASSERT_TRUE(PumpUntil([&] { return wizard.IsShown() && wizard.GetActiveIndex() == 0; }, std::chrono::seconds(20)));
        EXPECT_EQ(Edit(&wizard, CLoginPropertyPage::IDC_SERVER)->GetValue().utf8_string(), initialServer);
        EXPECT_EQ(Edit(&wizard, CLoginPropertyPage::IDC_USERNAME)->GetValue().utf8_string(), "empty");
        ExpectSidePicture(wizard, 0);
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "ConnectWizardLogin.png"));

        // No password yet.
        Click(&wizard, ID_WIZNEXT);
        // A wrong password: the error box; Retry logs in again with the same texts, Cancel keeps the page.
        Type(&wizard, CLoginPropertyPage::IDC_PASSWORD, "wrong");
        hook.onMessage = [&] {
            if (hook.messages.size() == 3)
                hook.messageAnswer = wxID_CANCEL;
        };
        Click(&wizard, ID_WIZNEXT);
        hook.onMessage = nullptr;
        hook.messageAnswer = wxID_OK;
        // A user without courses: the message, and the page stays with its entries.
        Type(&wizard, CLoginPropertyPage::IDC_PASSWORD, "none");
        Click(&wizard, ID_WIZNEXT);
        EXPECT_EQ(wizard.GetActiveIndex(), 0);
        EXPECT_EQ(Edit(&wizard, CLoginPropertyPage::IDC_USERNAME)->GetValue().utf8_string(), "empty");

        Type(&wizard, CLoginPropertyPage::IDC_USERNAME, "teacher");
        Type(&wizard, CLoginPropertyPage::IDC_PASSWORD, "secret1");
        Click(&wizard, ID_WIZNEXT);
        ASSERT_EQ(wizard.GetActiveIndex(), 1);
        ExpectSidePicture(wizard, 1);
        EXPECT_NE(wxWindow::FindWindowById(CGetCourseInfoPropertyPage::IDC_PICTURE, wizard.GetPage(1)->GetWindow()),
                  nullptr);
        wxListBox* list = wizard.CoursePage().CourseList();
        for (unsigned i = 0; i < list->GetCount(); ++i)
            listed.push_back(list->GetString(i).utf8_string());
        // A prefix typed into the search field selects the first course whose name begins with it.
        Type(&wizard, CGetCourseInfoPropertyPage::IDC_SEARCH, "高等");
        details = Edit(&wizard, CGetCourseInfoPropertyPage::IDC_DETAILS)->GetValue().utf8_string();
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "ConnectWizardCourses.png"));
        Click(&wizard, ID_WIZFINISH);
    });
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);

    std::vector<std::string> messages;
    for (const auto& message : hook.messages)
        messages.push_back(message.text);
    EXPECT_EQ(messages, (std::vector<std::string>{"请你输入密码！", "对不起，用户名或者密码错误！",
                                                  "对不起，用户名或者密码错误！", "对不起，服务器暂无课程！"}));
    EXPECT_EQ(listed, (std::vector<std::string>{"大学物理", "高等数学"}));
    EXPECT_NE(details.find("课程编号:102"), std::string::npos) << details;
    EXPECT_NE(details.find("教师名称:李老师"), std::string::npos) << details;
    EXPECT_EQ(wizard.m_strServer, initialServer);
    EXPECT_EQ(wizard.m_strUserName, "teacher");
    EXPECT_EQ(wizard.m_strPassword, "secret1");
    EXPECT_EQ(wizard.m_nCourseId, 102);
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
