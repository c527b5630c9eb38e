// ctest-labels: courseserver
// SiteComposer's wizard for a classroom package on a virtual display, from the target page to the
// finish page, whose Finish runs the connect wizard against tools/courseserver and starts a
// MirrorAgent stand-in with the chosen course and the password digest on its standard input; the
// title bar of either wizard reads each page's caption.
#include "support/AgentStub.h"
#include "support/ComposeCourse.h"

#include "sitecomposer/windows/CompilerWizard.h"
#include "sitecomposer/windows/FinishPropertyPage.h"
#include "sitecomposer/windows/IconButton.h"
#include "sitecomposer/windows/ProgressPropertyPage.h"
#include "sitecomposer/windows/SelectDestDirPropertyPage.h"

#include "serversession/tests/support/LoginServer.h"
#include "serversession/windows/SynchroConnectWizard.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"

#include "coursestore/AppInfo.h"
#include "foundation/MD5Digest.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

namespace fs = std::filesystem;
using namespace Tamrovel::Dialog::MFC;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PumpUntil;

namespace {

const fs::path kProgram = SUITE_PROGRAM_DIR;
const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// The title bar's text as the X server holds it, once it is the page's: the window manager draws
// what it reads there. The page's photograph, title bar included, goes to the screenshots.
std::string TitleOf(wxWindow* wizard, const std::string& caption, const std::string& shot = {})
{
    PumpUntil([&] { return Tamrovel::Test::TitleOnScreen(wizard) == caption; }, std::chrono::seconds(5));
    if (!shot.empty()) {
        EXPECT_TRUE(Tamrovel::Test::SaveFramedScreenshot(wizard, kShots / shot));
    }
    return Tamrovel::Test::TitleOnScreen(wizard);
}

void Type(wxWindow* window, int id, const std::string& text)
{
    dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, window))->SetValue(wxString::FromUTF8(text));
}

TEST(FinishClassroomUiTest, FinishConnectsAndStartsMirrorAgent)
{
    CTempFolder temp;
    CLoginServer server;
    fs::copy(kProgram / "SampleCourse" / "数据结构", temp / "数据结构", fs::copy_options::recursive);
    const fs::path project = temp / "数据结构" / "课程网站" / "数据结构.ktp";
    ComposeCommandLine line;
    ASSERT_TRUE(line.Parse(project.string() + "|S"));
    // The program folder of this run holds the MirrorAgent stand-in.
    const fs::path program = temp / "program";
    WriteAgentStub(program);

    // The connect wizard is driven when it opens; message boxes are answered OK.
    bool connectShown = false;
    std::vector<std::string> titles;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* connect = dynamic_cast<CSynchroConnectWizard*>(dialog);
        if (!connect)
            return static_cast<int>(wxID_NONE);
        connectShown = true;
        connect->CallAfter([&, connect] {
            PumpUntil([&] { return connect->IsShown(); }, std::chrono::seconds(20));
            titles.push_back(TitleOf(connect, "向导－登录", "connect-wizard-login-caption.png"));
            Type(connect, CLoginPropertyPage::IDC_SERVER, server.Url());
            Type(connect, CLoginPropertyPage::IDC_USERNAME, "teacher");
            Type(connect, CLoginPropertyPage::IDC_PASSWORD, "secret1");
            Click(connect, ID_WIZNEXT);
            titles.push_back(TitleOf(connect, "向导－选择课程", "connect-wizard-course-caption.png"));
            // The first course of the sorted list is chosen: 大学物理, number 101.
            Click(connect, ID_WIZFINISH);
        });
        return static_cast<int>(wxID_NONE);
    });

    CCompilerWizard wizard("合成向导", nullptr, line, program, program / "Projects");
    CIconButton::SetPictureFolder(kProgram / "SiteComposerRes");
    const CAppInfo settings(kProgram / "SiteComposer");
    wizard.ProgressPage().Logic().SetSchoolInfo(settings.GetProvince(), settings.GetSchoolName());
    wizard.ProgressPage().Logic().SetTemplatesFolder(settings.GetTemplatesFolder());
    wizard.FinishPage().SetSchoolName(CLoginServer::School);
    const fs::path target = temp / "课堂 包";
    bool syncTicked = false;
    wizard.CallAfter([&] {
        ASSERT_TRUE(PumpUntil([&] { return wizard.IsShown() && wizard.GetActiveIndex() == 2; }, std::chrono::seconds(20)));
        titles.push_back(TitleOf(&wizard, "合成向导--选择目标文件夹", "sitecomposer-target-caption.png"));
        wizard.DestDirPage().DirEdit()->SetValue(wxString::FromUTF8(target.string()));
        Click(&wizard, ID_WIZNEXT);
        // Read as the page shows: the composition may end before a photograph would be taken.
        titles.push_back(TitleOf(&wizard, "合成向导--合成中..."));
        ASSERT_TRUE(PumpUntil([&] { return wizard.GetActiveIndex() == 4; }, std::chrono::seconds(120)));
        titles.push_back(TitleOf(&wizard, "合成向导--完成", "sitecomposer-finish-caption.png"));
        // The finish page as after a package composed (whether or not this build composes one).
        wizard.ProgressPage().Logic().m_bSuccess = true;
        wizard.ProgressPage().Logic().m_strError.clear();
        wizard.FinishPage().OnSetActive();
        auto* sync = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(1014, wizard.FinishPage().GetWindow()));
        syncTicked = sync && sync->IsShown() && sync->GetValue();
        Tamrovel::Test::PumpEvents(std::chrono::milliseconds(300));
        EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&wizard, fs::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                      "SiteComposerClassroomFinish.png"));
        Click(&wizard, ID_WIZFINISH);
    });
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    EXPECT_TRUE(syncTicked);
    EXPECT_TRUE(connectShown);
    EXPECT_EQ(titles, (std::vector<std::string>{"合成向导--选择目标文件夹", "合成向导--合成中...", "合成向导--完成",
                                                "向导－登录", "向导－选择课程"}));
    EXPECT_TRUE(hook.messages.empty()) << hook.messages.front().text;

    const std::string digest = Tamrovel::MD5HexOfBytes("secret1");
    EXPECT_EQ(WaitForFile(program / "agent-stdin.txt"), digest + "\n");
    EXPECT_EQ(ReadBytes(program / "agent-args.txt"),
              server.Url() + "|" + (target / "Ini.ktp").string() + "|0|teacher|-|101\n");
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
