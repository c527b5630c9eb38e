// ctest-labels: sync
// CourseMirror's dialog carries the program's icon, in its three sizes, from CourseMirrorRes.
#include "sync/coursemirror/windows/MirrorDlg.h"

#include "promptkit/tests/support/DialogDriver.h"
#include "uikit/NumberedPictures.h"

#include <gtest/gtest.h>

namespace {

TEST(MirrorDlgIconUiTest, TheDialogCarriesTheProgramIcon)
{
    MirrorCommandLine line;
    ASSERT_TRUE(line.Parse("1,课程,教师,/nonexistent"));
    CMirrorDlg dialog(line, "http://127.0.0.1:9/", Tamrovel::Test::MakeTempFolder("mirroricon") / "Port.txt");
    for (int size : {48, 32, 16})
        EXPECT_TRUE(dialog.GetIcons().GetIconOfExactSize(wxSize(size, size)).IsOk()) << size;
}

}  // namespace

int main(int argc, char** argv)
{
    Tamrovel::Ui::SetPictureRoot(SUITE_PROGRAM_DIR);
    return Tamrovel::Test::RunUiTests(argc, argv);
}
