// The 2.5 kinds, option suffixes and stored paths as the current course stores them.
#include "converters/SectionConversion.h"

#include <gtest/gtest.h>

#include <map>

using namespace LegacyConvert;

// Kinds with no mapping, such as 10, 12 and -7, give -1, as do kinds 8 and 7 for type 1.
TEST(SectionConversion, KindsBecomeBookTypes)
{
    const std::map<int, int> table = {{-1, -1}, {0, 0}, {1, 1}, {2, 1}, {3, 2},   {4, 3},   {5, 4},
                                      {6, 5},   {7, 1}, {8, 1}, {9, 6}, {10, -1}, {12, -1}, {-7, -1}};
    for (const auto& [kind, type] : table)
        EXPECT_EQ(ConvertContentType(kind), type) << "kind " << kind;
}

TEST(SectionConversion, SuffixChoosesOpenType)
{
    // Each suffix starts with BEL; those that are cut short or carry an unexpected digit, such as
    // "\a1", "\a1x" and "\a1x7", give open type 0.
    const std::map<std::string, int> table = {
        {"", 0},      {"\a0x2", 0}, {"\a1x0", 1}, {"\a1x1", 2}, {"\a9x2", 3},
        {"\a1x7", 0}, {"\a1", 0},   {"\a1x", 0},  {"\ax", 0},
    };
    for (const auto& [suffix, openType] : table)
        EXPECT_EQ(ReadOpenType(suffix), openType) << "suffix " << suffix.substr(1);
}

TEST(SectionConversion, SavePathsAsTheNewCourseStoresThem)
{
    // Old section ids converted so far: 5 -> 9, 7 -> 21, 12 -> 40, 30 -> 55.
    const std::map<int, int> ids = {{5, 9}, {7, 21}, {12, 40}, {30, 55}};
    // Like GetNewId, it returns 0 for a section that was never converted.
    auto newIdOf = [&](int old) {
        const auto it = ids.find(old);
        return it == ids.end() ? 0 : it->second;
    };
    struct Case {
        int kind;
        std::string savePath;
        std::string path;
        int openType;
        bool refused;
    };
    // Each case gives a kind, a stored path, the expected path, the open type and whether it is
    // refused; for example, kind 5 keeps only the section folder, so N7/video/a.asf becomes
    // N21\video, and the Upload_Book prefix is matched without regard to case.
    const std::vector<Case> cases = {
        {4, "http://example.com/a\a1x2", "http://example.com/a", 3, false},
        {5, "../Courseware/Upload_Book/N7/video/a.asf", "N21\\video", 0, false},
        {5, "a.asf", "", 0, false},
        {9, "../Courseware/Upload_Book/N30/Content.htm", "N55\\Content.htm", 0, false},
        {1, "../Courseware/Upload_Book/N5/Chapter5/x.doc", "N9\\Chapter5\\x.doc", 0, false},
        {1, "../courseware/UPLOAD_BOOK/N12/a.doc\a1x0", "N40\\a.doc", 1, false},
        // A BEL at position 0 is no suffix: the path stays whole.
        {4, "\a1x2", "\a1x2", 0, false},
        {1, "../Courseware/Upload_Book/N12", "N12", 0, false},
        {3, "other/place/index.htm\a1x1", "other/place/index.htm", 2, false},
        // Paths that climb out of the course, and links to sections never converted.
        {1, "../Courseware/Upload_Book/N5/../../../../etc/passwd", "", 0, true},
        {1, "../Courseware/Upload_Book//etc/passwd", "", 0, true},
        {9, "../Courseware/Upload_Book/N99/Content.htm", "", 0, true},
        {1, "../Courseware/Upload_Book/Nx/a.doc", "", 0, true},
    };
    for (const Case& c : cases) {
        const ConvertedPath converted = ConvertSavePath(c.kind, c.savePath, newIdOf);
        EXPECT_EQ(converted.Path, c.path) << c.savePath;
        EXPECT_EQ(converted.OpenType, c.openType) << c.savePath;
        // A non-empty refusal text marks a refused path; refused paths come back empty with open
        // type 0.
        EXPECT_EQ(!converted.Refusal.empty(), c.refused) << c.savePath << ": " << converted.Refusal;
    }
}

TEST(SectionConversion, PageLinksToItsOwnFolderBecomeRes)
{
    // Only links into N3 spelled exactly "../Courseware/Upload_Book/N3/" become res/: the N31 link
    // and the lowercase "courseware" link stay unchanged.
    EXPECT_EQ(RewritePageLinks("<img src=\"../Courseware/Upload_Book/N3/p.gif\"><a "
                               "href=\"../Courseware/Upload_Book/N3/d/x.doc\">"
                               "<img src=\"../Courseware/Upload_Book/N31/q.gif\">"
                               "<img src=\"../courseware/Upload_Book/N3/c.gif\">",
                               3),
              "<img src=\"res/p.gif\"><a href=\"res/d/x.doc\"><img src=\"../Courseware/Upload_Book/N31/q.gif\">"
              "<img src=\"../courseware/Upload_Book/N3/c.gif\">");
}
