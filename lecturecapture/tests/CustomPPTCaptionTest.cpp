/*
 * Checks how CCustomPPTCaption keeps its caption file: one line per slide, made of a space, the
 * 0-based slide index, a space, a BEL character and the caption, stored in CP936. AddCustomCaption
 * adds or replaces one slide's line, and UpdateList overwrites entries of a title list with the
 * captions found in the file. Each parametrized case writes a starting file, adds one caption and
 * compares the whole resulting text.
 */
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/CustomPPTCaption.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;

namespace {

struct CaptionCase {
    const char* name;
    std::string before;  // the caption file as another program or an older version left it
    int index;
    std::string caption;
    std::string after;
};

// gtest prints each parameter by its name rather than as the struct's raw bytes.
void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CustomPPTCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

}  // namespace

TEST_P(CustomPPTCaptionTest, AddsOrReplacesTheSlidesOwnLine)
{
    const CaptionCase& c = GetParam();
    Testing::CTempFolder temp;
    // The file is written through ToCp936 and read back through FromCp936, so each case compares
    // UTF-8 text while the file itself holds CP936.
    const auto pcl = temp.Write("TamroCustomPPTCaption.pcl", ToCp936(c.before));
    CCustomPPTCaption::AddCustomCaption(pcl, c.index, c.caption);
    EXPECT_EQ(FromCp936(File::ReadWholeFile(pcl)), c.after);
}

// A line matches only when it begins with the exact key, such as " 3 \a", so " 13 \a" or a key
// within a caption does not match. A last line without a line end gets one before a new line is
// appended, and a replaced line keeps its place.
INSTANTIATE_TEST_SUITE_P(
    Captions, CustomPPTCaptionTest,
    ::testing::Values(
        CaptionCase{"NewFile", "", 2, "3 小结", " 2 \a3 小结\n"},
        CaptionCase{"LastLineWithoutLineEndStaysWhole", " 0 \a1 封面", 1, "2 目录", " 0 \a1 封面\n 1 \a2 目录\n"},
        CaptionCase{"ReplacedLastLineWithoutLineEnd", " 0 \a1 封面\n 1 \a2 目", 1, "2 目录", " 0 \a1 封面\n 1 \a2 目录\n"},
        CaptionCase{"FirstLineReplaced", " 3 \a旧\n 0 \a1 封面\n", 3, "4 新", " 3 \a4 新\n 0 \a1 封面\n"},
        // The key inside another line is part of that line's caption, not slide 3's line.
        CaptionCase{"KeyInsideALineIsNotTheSlidesLine", " 0 \a1 见 3 \a页\n 3 \a旧\n", 3, "4 新",
                    " 0 \a1 见 3 \a页\n 3 \a4 新\n"},
        CaptionCase{"KeyOnlyInsideALineAppends", " 0 \a1 见 3 \a页", 3, "4 新", " 0 \a1 见 3 \a页\n 3 \a4 新\n"},
        CaptionCase{"LongerIndexIsAnotherSlide", " 13 \a十四\n", 3, "4 新", " 13 \a十四\n 3 \a4 新\n"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

// UpdateList replaces entry i with slide i's caption and leaves the entries of slides without a
// line unchanged.
TEST(CustomPPTCaption, ACaptionAddedAfterALastLineWithoutLineEndReadsBackWithIt)
{
    Testing::CTempFolder temp;
    const auto pcl = temp.Write("TamroCustomPPTCaption.pcl", ToCp936(" 0 \a1 封面"));
    std::vector<std::string> titles = {"1 a", "2 b", "3 c"};
    CCustomPPTCaption::UpdateList(pcl, titles);
    EXPECT_EQ(titles, (std::vector<std::string>{"1 封面", "2 b", "3 c"}));

    CCustomPPTCaption::AddCustomCaption(pcl, 2, "3 小结");
    titles = {"1 a", "2 b", "3 c"};
    CCustomPPTCaption::UpdateList(pcl, titles);
    EXPECT_EQ(titles, (std::vector<std::string>{"1 封面", "2 b", "3 小结"}));
}

// A lone carriage return inside a caption reads as a space, while "\r\n" or a trailing "\r" ends
// the line.
TEST(CustomPPTCaption, ALoneCarriageReturnInACaptionReadsAsABlank)
{
    Testing::CTempFolder temp;
    const auto pcl = temp.Write("TamroCustomPPTCaption.pcl", ToCp936(" 0 \a1 封\r面\r\n 1 \a2 目录\r"));
    std::vector<std::string> titles = {"1 a", "2 b"};
    CCustomPPTCaption::UpdateList(pcl, titles);
    EXPECT_EQ(titles, (std::vector<std::string>{"1 封 面", "2 目录"}));
}
