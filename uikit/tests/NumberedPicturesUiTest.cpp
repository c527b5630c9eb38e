// The numbered pictures beside a program: an icon gathers its sizes from <number>-<size>.png and
// nothing else; a missing or damaged picture gives nothing and no message.

#include "uikit/NumberedPictures.h"

#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include <fstream>

using namespace Tamrovel;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    return Test::RunUiTests(argc, argv);
}

namespace {

// Writes a square PNG of the given side, so the size of a loaded picture shows which file was
// read; the ASSERT_TRUE ends only this helper on failure, not the calling test.
void WritePng(const fs::path& file, int size)
{
    wxImage image(size, size);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
}

// Counts what the library would have told the user.
class CCountingLog : public wxLog {
public:
    // Counts every record that reaches this target, whatever its level.
    int messages = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++messages; }
};

TEST(NumberedPictures, AnIconTakesItsNumberedSizesOnly)
{
    const fs::path folder = Tamrovel::Test::MakeTempFolder("pictures");
    // The handlers are registered first because SaveFile needs the PNG handler to write the files.
    wxInitAllImageHandlers();
    WritePng(folder / "7.png", 48);
    WritePng(folder / "7-16.png", 16);
    // This file and the next two are decoys: a size that is not a number, a number that only
    // starts with 7, and another number. Only 7.png (48) and 7-16.png (16) belong to icon 7, hence
    // two icons.
    WritePng(folder / "7-x.png", 24);
    WritePng(folder / "70-32.png", 32);
    WritePng(folder / "8-32.png", 32);
    const wxIconBundle icons = Ui::LoadNumberedIcons(folder, 7);
    ASSERT_EQ(2u, icons.GetIconCount());
    EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(48, 48)).IsOk());
    EXPECT_TRUE(icons.GetIconOfExactSize(wxSize(16, 16)).IsOk());
    // The plain picture comes from 7.png alone, so 48×48 rather than 16×16.
    EXPECT_EQ(wxSize(48, 48), Ui::LoadNumberedPicture(folder, 7).GetSize());
}

TEST(NumberedPictures, AMissingOrDamagedPictureGivesNothingQuietly)
{
    const fs::path folder = Tamrovel::Test::MakeTempFolder("damaged");
    // One file holds text and one is empty, both unreadable as PNG; the missing folder below
    // covers absence.
    std::ofstream(folder / "9.png") << "not a picture";
    std::ofstream(folder / "9-16.png") << "";
    auto* log = new CCountingLog;
    // Any wx message from the loads lands in the counter; the previous target is kept so that it
    // can be put back.
    wxLog* previous = wxLog::SetActiveTarget(log);
    EXPECT_FALSE(Ui::LoadNumberedPicture(folder, 9).IsOk());
    EXPECT_TRUE(Ui::LoadNumberedIcons(folder, 9).IsEmpty());
    EXPECT_FALSE(Ui::LoadNumberedPicture(folder / "missing", 9).IsOk());
    EXPECT_TRUE(Ui::LoadNumberedIcons(folder / "missing", 9).IsEmpty());
    // Flushed before the target is restored, so buffered records are counted too.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(0, log->messages);
    delete log;
}

TEST(NumberedPictures, TheFolderLiesBesideTheProgramUnlessMoved)
{
    // The first check must come before SetPictureRoot: without a root the folder lies under the
    // test binary's tests directory.
    EXPECT_EQ(fs::path(SUITE_BINARY_DIR) / "tests" / "MirrorAgentRes", Ui::PictureFolder("MirrorAgentRes"));
    Ui::SetPictureRoot(SUITE_PROGRAM_DIR);
    EXPECT_EQ(fs::path(SUITE_PROGRAM_DIR) / "MirrorAgentRes", Ui::PictureFolder("MirrorAgentRes"));
}

}  // namespace
