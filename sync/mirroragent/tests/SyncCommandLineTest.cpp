// MirrorAgent's argument: six fields, numbers that are numbers, and the digest on standard input.
#include "sync/mirroragent/SyncCommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

using Tamrovel::Sync::SyncCommandLine;

namespace {

TEST(SyncCommandLine, DigestFromStandardInputAndDirectionAsNumber)
{
    // The trailing newline is not part of the digest: the digest field "-" in the argument makes
    // Parse read the digest from this stream.
    std::istringstream input("0123456789abcdef0123456789abcdef\n");
    const auto line = SyncCommandLine::Parse("http://s/|/home/t/课/Ini.ktp|0|老师|-|101", input);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->serverUrl, "http://s/");
    EXPECT_EQ(line->packageFile, "/home/t/课/Ini.ktp");
    EXPECT_FALSE(line->IsDownload());
    EXPECT_EQ(line->userName, "老师");
    EXPECT_EQ(line->passwordDigest, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(line->courseId, 101);

    std::istringstream none;
    // A digest given in the argument is kept as it stands and the empty stream goes unread;
    // direction 7 counts as a download, where 0 above was an upload.
    const auto download = SyncCommandLine::Parse("s|p|7|u|digest|5", none);
    ASSERT_TRUE(download);
    EXPECT_TRUE(download->IsDownload());
    EXPECT_EQ(download->passwordDigest, "digest");
}

TEST(SyncCommandLine, BadArgumentsAreRefused)
{
    // Refused: five or seven fields, a direction or course Id that is empty, not a number or
    // followed by letters, a course Id of 0 or below, "-" with nothing on the input, and an empty
    // argument.
    for (const char* bad : {"s|p|0|u|d", "s|p|0|u|d|1|x", "s|p|up|u|d|1", "s|p||u|d|1", "s|p|0|u|d|0", "s|p|0|u|d|-3",
                            "s|p|0|u|d|1a", "s|p|1x|u|d|1", "s|p|0|u|-|1", ""}) {
        std::istringstream input;
        EXPECT_FALSE(SyncCommandLine::Parse(bad, input)) << bad;
    }
    // A "-" digest whose input line is empty is refused too.
    std::istringstream blank("\n");
    EXPECT_FALSE(SyncCommandLine::Parse("s|p|0|u|-|1", blank));
}

}  // namespace
