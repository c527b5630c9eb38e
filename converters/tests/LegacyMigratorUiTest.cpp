// LegacyMigrator's dialog on a virtual display: bad input gets its boxes, a generated 2.5 course is
// upgraded, and a screenshot of the dialog after its run is kept.
#include "converters/ProjectUpgrade.h"
#include "converters/windows/UpgradeDlg.h"

#include "support/JetWriter.h"
#include "support/LegacyFixture.h"
#include "support/ui/DialogSteps.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/SelectDir.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/gauge.h>

namespace fs = std::filesystem;
using namespace ConvertersTest;
using namespace Tamrovel::Test;

// The tests run through RunUiTests rather than the plain gtest main.
int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

TEST(LegacyMigratorUiTest, LegacyMigratorUpgradesAGeneratedCourse)
{
    const fs::path root = MakeTestFolder("ui-upgrade");
    const fs::path project = MakeLegacyProject(root / "old", "数据结构", "王老师", 9);
    AddUploadFile(root / "old", 10, "p.gif", "GIF");
    // Three rows: the root node with folder 0 and kind -1, a page under folder 3 that has an
    // image, and a kind-9 link to that page's Content.htm.
    std::vector<JetRow> rows = {
        {int32_t(1), int32_t(0), int32_t(1), std::string("砚湖学院"), int32_t(-1), std::nullopt, std::nullopt},
        {int32_t(10), int32_t(3), int32_t(1), std::string("第一章"), int32_t(0), std::nullopt,
         std::string("<img src=\"../Courseware/Upload_Book/N10/p.gif\">")},
        {int32_t(11), int32_t(3), int32_t(2), std::string("链接"), int32_t(9),
         std::string("../Courseware/Upload_Book/N10/Content.htm"), std::nullopt},
    };
    WriteJetDatabase(CProjectUpgrade::OldDatabasePath(root / "old"), 4, "TextBook", TextBookColumns(), rows);
    fs::create_directories(root / "parent");
    // The folder browser is replaced by one that checks its title and always picks root/parent;
    // the previous browser is put back after the dialog closes.
    const auto previous = Tamrovel::Dialog::MFC::SetFolderBrowser(
        [&](fs::path& chosen, wxWindow*, const std::string& title, const fs::path&) {
            EXPECT_EQ(title, "请选择目标文件夹");
            chosen = root / "parent";
            return true;
        });

    CDialogHook hook;
    CUpgradeDlg dialog(nullptr, SUITE_PROGRAM_DIR);
    // The script runs once the modal loop has started; ShowModal below returns only after it
    // clicks OK.
    dialog.CallAfter([&] {
        WaitShown(&dialog);
        // Start with no project selected gives an error box.
        auto messages = ClickFor(hook, &dialog, CUpgradeDlg::IDC_START);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "请您重新选择工程！");
        EXPECT_EQ(messages[0].caption, "错误");
        // Choosing a target before a project gives a prompt instead.
        messages = ClickFor(hook, &dialog, CUpgradeDlg::IDC_CHOOSE_TARGET);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "请您先选择工程文件！");
        EXPECT_EQ(messages[0].caption, "提示");

        // With a project but no target, Start still refuses.
        SetText(&dialog, CUpgradeDlg::IDC_OLD_PROJECT, project);
        messages = ClickFor(hook, &dialog, CUpgradeDlg::IDC_START);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "请您重新选择目标文件夹！");

        // Choosing the target shows no box and fills the target box with the chosen parent joined
        // to the course name.
        EXPECT_TRUE(ClickFor(hook, &dialog, CUpgradeDlg::IDC_CHOOSE_TARGET).empty());
        EXPECT_EQ(Text(&dialog, CUpgradeDlg::IDC_TARGET), (root / "parent" / "数据结构").string());
        // The screenshot is taken while the success box is up, after events have been pumped for
        // 300 ms so the dialog is drawn.
        hook.onMessage = [&] {
            PumpEvents(std::chrono::milliseconds(300));
            EXPECT_TRUE(SaveWindowScreenshot(&dialog, ScreenshotPath("LegacyMigrator.png")));
        };
        messages = ClickFor(hook, &dialog, CUpgradeDlg::IDC_START);
        // The hook is cleared so that later boxes take no screenshot.
        hook.onMessage = nullptr;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "升级成功完成！");
        EXPECT_EQ(messages[0].caption, "提示");
        // After the run, the gauge has moved and both buttons are enabled again.
        EXPECT_GT(static_cast<wxGauge*>(dialog.FindWindow(CUpgradeDlg::IDC_PROGRESS))->GetValue(), 0);
        EXPECT_TRUE(dialog.FindWindow(CUpgradeDlg::IDC_START)->IsEnabled());
        EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());

        // The same target again is refused, saying why.
        messages = ClickFor(hook, &dialog, CUpgradeDlg::IDC_START);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, CProjectUpgrade::ExistingTargetText(root / "parent" / "数据结构"));
        Click(&dialog, wxID_OK);
    });
    dialog.ShowModal();
    Tamrovel::Dialog::MFC::SetFolderBrowser(previous);

    const fs::path target = root / "parent" / "数据结构";
    auto database = OpenCourseDatabase(CProjectUpgrade::NewDatabasePath(target), 9);
    std::vector<BookNodeInfo> top;
    // Node 3 has two children, the page and the link, in their order.
    ASSERT_TRUE(database->GetChildren(3, top));
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].Title, "第一章");
    // The link's path names the new folder of the page.
    EXPECT_EQ(database->GetPath(top[1].Id), "N" + std::to_string(top[0].Id) + "\\Content.htm");
    // Closing with OK gives exit status 1.
    EXPECT_EQ(dialog.ExitStatus(), 1);
}
