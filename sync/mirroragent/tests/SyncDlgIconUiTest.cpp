// MirrorAgent's dialog carries the program's icon, in its three sizes, from MirrorAgentRes.
#include "sync/mirroragent/windows/SyncDlg.h"

#include "promptkit/tests/support/DialogDriver.h"
#include "uikit/NumberedPictures.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncDlgIconUiTest, TheDialogCarriesTheProgramIcon)
{
    Tamrovel::Sync::SyncCommandLine line;
    line.serverUrl = "http://127.0.0.1:9/";
    line.courseId = 1;
    const std::filesystem::path folder = Tamrovel::Test::MakeTempFolder("syncicon");
    auto* dialog = new Tamrovel::Sync::CSyncDlg(nullptr, line, "school", folder, folder / "Port.txt");
    // The bundle is taken before Destroy, so the checks below no longer touch the dialog.
    const wxIconBundle icons = dialog->GetIcons();
    dialog->Destroy();
    // Each size must be present at exactly that size; one only scaled from another fails, and the
    // streamed size names the missing one.
    for (int size : {48, 32, 16})
        EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(size, size)).IsOk()) << size;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before any test runs, so the dialog built in the test looks up its pictures under the
    // program folder.
    Tamrovel::Ui::SetPictureRoot(SUITE_PROGRAM_DIR);
    return Tamrovel::Test::RunUiTests(argc, argv);
}
