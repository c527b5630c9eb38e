// PackLoader's dialog on a virtual display: bad input gets its boxes, a WebCT export is imported,
// and a screenshot of the dialog after its run is kept.
#include "converters/WctImport.h"
#include "converters/windows/WctImportDlg.h"

#include "support/LegacyFixture.h"
#include "support/ui/DialogSteps.h"

#include "htmlpane/tests/support/UiTestApp.h"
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

TEST(PackLoaderUiTest, PackLoaderImportsAWebCtExport)
{
    const fs::path root = MakeTestFolder("ui-import");
    const fs::path project = MakeCourse(root / "course", 31, "网络课程", "李老师");
    // A WebCT export kept in the source tree, which the import reads but does not change.
    const fs::path exportFolder = fs::path(SUITE_SOURCE_DIR) / "converters" / "tests" / "fixtures" / "webct" / "latin1";

    CDialogHook hook;
    CWctImportDlg dialog(nullptr, SUITE_PROGRAM_DIR);
    dialog.CallAfter([&] {
        WaitShown(&dialog);
        // Each case sets both boxes, clicks Start and expects one prompt: no data folder, a folder
        // that does not exist, no project, then a project file that does not exist.
        const std::vector<std::tuple<fs::path, fs::path, std::string>> bad = {
            {"", "", "请您选择WCT数据路径！"},
            {root / "nowhere", "", "您选择WCT的数据路径不存在！"},
            {exportFolder, "", "请您选择砚湖课程路径！"},
            {exportFolder, root / "none.ktp", "您选择砚湖课程工程文件不存在！"},
        };
        for (const auto& [folder, file, text] : bad) {
            SetText(&dialog, CWctImportDlg::IDC_DATA_FOLDER, folder);
            SetText(&dialog, CWctImportDlg::IDC_PROJECT, file);
            const auto messages = ClickFor(hook, &dialog, CWctImportDlg::IDC_START);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, text);
            EXPECT_EQ(messages[0].caption, "提示");
        }
        // The data folder still holds exportFolder from the last case, so only the project needs
        // setting.
        SetText(&dialog, CWctImportDlg::IDC_PROJECT, project);
        hook.onMessage = [&] {
            PumpEvents(std::chrono::milliseconds(300));
            EXPECT_TRUE(SaveWindowScreenshot(&dialog, ScreenshotPath("PackLoader.png")));
        };
        const auto messages = ClickFor(hook, &dialog, CWctImportDlg::IDC_START);
        hook.onMessage = nullptr;
        ASSERT_EQ(messages.size(), 1u);
        // The completion box reports six sections imported.
        EXPECT_EQ(messages[0].text, "ok!\n导入了 6 个栏目。");
        EXPECT_EQ(messages[0].caption, "完成");
        auto* gauge = static_cast<wxGauge*>(dialog.FindWindow(CWctImportDlg::IDC_PROGRESS));
        // The bar shows the percentage of the six items: full once all are in.
        EXPECT_EQ(gauge->GetRange(), 100);
        EXPECT_EQ(gauge->GetValue(), 100);
        // Cancel closes the dialog, so its exit status is 0.
        Click(&dialog, wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_EQ(dialog.ExitStatus(), 0);
    // The export's content was copied below the course's web content folder.
    EXPECT_TRUE(fs::exists(CWctImport::WebContentFolder(project) / "course1" / "index.html"));
}
