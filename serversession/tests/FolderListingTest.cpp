/*
 * Tests ParseFolderListing on listing text in which each line carries four fields split by the BEL
 * character: name, directory flag, size and time. The first test mixes CRLF, LF and an empty line
 * and gives one name in CP936, which must come back equal to the plain literal. The second checks
 * that each kind of malformed line throws a CRunException carrying the refusal text passed in,
 * while the entries parsed before it stay in the vector.
 */
#include "serversession/FolderListing.h"

#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace {

// Separator between the fields of one line.
const std::string bel = "\x07";
const char* kRefusal = "refused";

}  // namespace

TEST(FolderListing, LinesOfBothServerPagesParse)
{
    std::vector<FolderListingEntry> entries;
    // Three entries: a file of size 1024 and time 777, a directory (flag 1) whose name keeps its
    // backslash, and a CP936 name with the fractional size 3.5 and a fifth field, which is
    // accepted; the empty line between two LF endings yields no entry.
    ParseFolderListing("a.htm" + bel + "0" + bel + "1024" + bel + "777\r\n" + "7\\sub" + bel + "1" + bel + "0" + bel +
                           "0\n\n" + Tamrovel::ToCp936("图片.gif") + bel + "0" + bel + "3.5" + bel + "9" + bel + "extra",
                       kRefusal, entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.htm");
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_EQ(entries[0].size, 1024.0);
    EXPECT_EQ(entries[0].time, 777);
    EXPECT_EQ(entries[1].name, "7\\sub");
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "图片.gif");
    EXPECT_EQ(entries[2].size, 3.5);
}

TEST(FolderListing, AMalformedLineThrowsTheRefusalAndKeepsWhatCameBefore)
{
    const std::string good = "a" + bel + "0" + bel + "1" + bel + "2\n";
    // Each bad line breaks one rule: only three fields, an empty name, a flag that is not a
    // number, a size with a suffix, a fractional time, an empty size, nan, inf, a negative size
    // and the size 1e300.
    for (const std::string& bad :
         {"b" + bel + "0" + bel + "1", bel + "0" + bel + "1" + bel + "2", "b" + bel + "x" + bel + "1" + bel + "2",
          "b" + bel + "0" + bel + "1k" + bel + "2", "b" + bel + "0" + bel + "1" + bel + "2.5",
          "b" + bel + "0" + bel + bel + "2", "b" + bel + "0" + bel + "nan" + bel + "2",
          "b" + bel + "0" + bel + "inf" + bel + "2", "b" + bel + "0" + bel + "-1" + bel + "2",
          "b" + bel + "0" + bel + "1e300" + bel + "2"}) {
        std::vector<FolderListingEntry> entries;
        try {
            ParseFolderListing(good + bad + "\n" + good, kRefusal, entries);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const Tamrovel::CRunException& e) {
            EXPECT_STREQ(e.what(), kRefusal);
        }
        // Only the good line before the bad one is kept; the good line after it never arrives, so
        // parsing stops at the first bad line.
        ASSERT_EQ(entries.size(), 1u) << bad;
        EXPECT_EQ(entries[0].name, "a");
    }
}
