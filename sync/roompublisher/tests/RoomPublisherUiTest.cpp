// ctest-labels: sync courseserver
// RoomPublisher's run on a virtual display: the folder dialog, with its icon and its side picture,
// refuses an empty and a missing folder, the connect wizard logs in against tools/courseserver,
// and a stub MirrorAgent records its arguments and standard input; Esc while the server holds the
// log-in ends the run at once with the wizard painted meanwhile.
#include "sync/roompublisher/windows/FormatFolderDlg.h"

#include "desktop/ProgramStart.h"
#include "foundation/MD5Digest.h"
#include "foundation/tests/support/TempFolder.h"
#include "promptkit/DialogResult.h"
#include "serversession/windows/SynchroConnectWizard.h"
#include "uikit/NumberedPictures.h"

#include "../../../htmlpane/tests/support/UiTestApp.h"
#include "../../../promptkit/tests/support/DialogDriver.h"
#include "../../../serversession/tests/support/LoginServer.h"

#include "support/StubAgent.h"

#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

namespace fs = std::filesystem;
using namespace Tamrovel::Dialog::MFC;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;

namespace {

void Type(wxWindow* dialog, int id, const std::string& text)
{
    dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, dialog))->SetValue(wxString::FromUTF8(text));
}

// The login page's entries for the server's teacher.
void TypeLogin(wxWindow* wizard, const std::string& server)
{
    Type(wizard, CLoginPropertyPage::IDC_SERVER, server);
    Type(wizard, CLoginPropertyPage::IDC_USERNAME, "teacher");
    Type(wizard, CLoginPropertyPage::IDC_PASSWORD, "secret1");
}

// The icon in its three sizes; the side picture left of the folder's edit, reaching down to the
// separator above the buttons.
void ExpectIconAndSidePicture(CFormatFolderDlg* dialog)
{
    for (int size : {48, 32, 16})
        EXPECT_TRUE(dialog->GetIcons().GetIconOfExactSize(wxSize(size, size)).IsOk()) << size;
    auto* picture = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowById(CFormatFolderDlg::IDB_PICTURE, dialog));
    ASSERT_NE(nullptr, picture);
    ASSERT_TRUE(picture->GetBitmap().IsOk());
    const wxRect shown = picture->GetRect();
    EXPECT_EQ(picture->GetBitmap().GetSize(), shown.GetSize());
    EXPECT_LT(shown.GetRight(), wxWindow::FindWindowById(CFormatFolderDlg::IDC_FOLDER, dialog)->GetPosition().x);
    wxStaticLine* separator = nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* line = dynamic_cast<wxStaticLine*>(child))
            separator = line;
    ASSERT_NE(nullptr, separator);
    EXPECT_LE(shown.GetBottom(), separator->GetPosition().y);
    EXPECT_GE(shown.GetBottom() + 16, separator->GetPosition().y);
}

TEST(RoomPublisherUiTest, ChoosesAFolderLogsInAndStartsMirrorAgent)
{
    CLoginServer server;
    Tamrovel::Testing::CTempFolder program;
    Tamrovel::Testing::CTempFolder package;
    WriteStubMirrorAgent(program.Path());

    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        if (auto* folder = dynamic_cast<CFormatFolderDlg*>(dialog)) {
            folder->CallAfter([&, folder] {
                ExpectIconAndSidePicture(folder);
                Click(folder, wxID_OK);
                Type(folder, CFormatFolderDlg::IDC_FOLDER, (package / "missing").string());
                Click(folder, wxID_OK);
                Type(folder, CFormatFolderDlg::IDC_FOLDER, package.Path().string());
                Tamrovel::Test::PumpEvents(std::chrono::milliseconds(200));
                EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(folder, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                             "RoomPublisherFolder.png"));
                Click(folder, wxID_OK);
            });
        } else if (auto* wizard = dynamic_cast<CSynchroConnectWizard*>(dialog)) {
            wizard->CallAfter([&, wizard] {
                TypeLogin(wizard, server.Url());
                Click(wizard, ID_WIZNEXT);
                Type(wizard, CGetCourseInfoPropertyPage::IDC_SEARCH, "高等");
                Click(wizard, ID_WIZFINISH);
            });
        }
        return wxID_NONE;
    });
    EXPECT_EQ(0, RunRoomPublisher(program.Path(), CLoginServer::School, StartProgramWithInput));

    ASSERT_GE(hook.messages.size(), 2u);
    EXPECT_EQ("请您选择翠岭课堂格式合成文件夹！", hook.messages[0].text);
    EXPECT_EQ("提示", hook.messages[0].caption);
    EXPECT_EQ("您选择的翠岭课堂格式文件夹不存在, 请重新选择！", hook.messages[1].text);
    const std::string input = WaitForStubInput(program.Path());
    EXPECT_EQ(server.Url() + "|" + package.Path().string() + "/Ini.ktp|0|teacher|-|102\n", program.Read("argv.txt"));
    EXPECT_EQ(Tamrovel::MD5HexOfBytes("secret1") + "\n", input);
}

TEST(RoomPublisherUiTest, EscWhileTheServerHoldsTheLoginEndsTheRunWithinASecond)
{
    CLoginServer server;
    Tamrovel::Testing::CTempFolder program;
    Tamrovel::Testing::CTempFolder package;
    // The server reads the log-in and answers nothing, for longer than the test waits.
    server.Server().Misbehave("stall", 1, "Login");
    using Clock = std::chrono::steady_clock;
    Clock::time_point pressed;
    Clock::time_point returned;
    int starts = 0;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        if (auto* folder = dynamic_cast<CFormatFolderDlg*>(dialog)) {
            folder->CallAfter([&, folder] {
                Type(folder, CFormatFolderDlg::IDC_FOLDER, package.Path().string());
                Click(folder, wxID_OK);
            });
        } else if (auto* wizard = dynamic_cast<CSynchroConnectWizard*>(dialog)) {
            wizard->CallAfter([&, wizard] {
                TypeLogin(wizard, server.Url());
                // The wizard goes on with its events while the log-in stands: a timer presses Esc
                // a second into it.
                int ticks = 0;
                wxTimer timer;
                timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                    if (pressed != Clock::time_point() || ++ticks < 20)
                        return;
                    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(
                        wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" / "RoomPublisherLoginHeld.png"));
                    pressed = Clock::now();
                    auto* esc = new wxKeyEvent(wxEVT_CHAR_HOOK);
                    esc->m_keyCode = WXK_ESCAPE;
                    wizard->GetEventHandler()->QueueEvent(esc);
                });
                timer.Start(50);
                Click(wizard, ID_WIZNEXT);
                returned = Clock::now();
                // A wizard that never saw the key ends here, for the checks below to tell of it.
                if (pressed == Clock::time_point())
                    wizard->EndModal(wxID_CANCEL);
            });
        }
        return wxID_NONE;
    });
    EXPECT_EQ(2, RunRoomPublisher(program.Path(), CLoginServer::School,
                                  [&](const std::vector<std::string>&, const std::string&) { return ++starts, true; }));
    ASSERT_NE(pressed, Clock::time_point()) << "the wizard handled no event while the server held the log-in";
    // Within a second of the key (the bound is generous, for a loaded machine); before, the wizard
    // waited for the link's stall limit of a minute.
    EXPECT_LT(returned - pressed, std::chrono::seconds(5));
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(0, starts);
}

TEST(RoomPublisherUiTest, CancelOnTheFolderDialogStartsNothing)
{
    Tamrovel::Testing::CTempFolder program;
    int starts = 0;
    CDialogHook hook(wxID_OK, [](wxDialog*) { return wxID_CANCEL; });
    EXPECT_EQ(2, RunRoomPublisher(program.Path(), "x",
                                  [&](const std::vector<std::string>&, const std::string&) { return ++starts, true; }));
    EXPECT_EQ(0, starts);
}

}  // namespace

int main(int argc, char** argv)
{
    Tamrovel::Ui::SetPictureRoot(SUITE_PROGRAM_DIR);
    return Tamrovel::Test::RunUiTests(argc, argv);
}
