// Local file lists, the comparison of entries, and the names a node may own.
#include "sync/mirroragent/FileList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

// Compare gives 0 for the same entry and 2 for a different one. A time one second apart, or a size
// one byte apart either way, counts as different. A size that is half a byte larger counts as the
// same.
TEST(FileListEntry, SameOnlyWhenSizeAndTimeMatch)
{
    struct Case {
        double sourceSize;
        long sourceTime;
        double targetSize;
        long targetTime;
        int expected;
    };
    for (const Case& c : {Case{1024, 100, 1024, 101, 2}, Case{1024, 100, 1024, 100, 0}, Case{1023, 100, 1024, 100, 2},
                          Case{1025, 100, 1024, 100, 2}, Case{1024.5, 100, 1024, 100, 0}, Case{0, 5, 0, 5, 0}}) {
        FileListEntry source, target;
        source.size = c.sourceSize;
        source.time = c.sourceTime;
        target.size = c.targetSize;
        target.time = c.targetTime;
        EXPECT_EQ(source.Compare(target), c.expected) << c.sourceSize << " " << c.sourceTime;
    }
}

TEST(BuildLocalFileList, ListsFilesAndFoldersRelativeToBaseSkippingHidden)
{
    const fs::path root = fs::temp_directory_path() / ("filelist-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "7" / "子目录");
    std::ofstream(root / "7" / "a.txt") << "abc";
    std::ofstream(root / "7" / "b.bin");
    std::ofstream(root / "7" / "子目录" / "c.txt") << "x";
    std::ofstream(root / "7" / ".hidden") << "h";

    FileList list;
    // Names are made relative to the base, joined with backslashes and starting with "7". The
    // dot-file is left out, which leaves four entries.
    BuildLocalFileList(list, (root / "7").string(), root.string());
    std::map<std::string, FileListEntry> byName;
    for (const auto& entry : list)
        byName[entry.name] = entry;
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_EQ(byName.at("7\\a.txt").size, 3.0);
    EXPECT_GT(byName.at("7\\a.txt").time, 0);
    EXPECT_EQ(byName.at("7\\b.bin").size, 0.0);
    EXPECT_TRUE(byName.at("7\\子目录").isDirectory);
    EXPECT_EQ(byName.at("7\\子目录\\c.txt").size, 1.0);

    FileList unchanged = list;
    // A folder that does not exist leaves the list untouched: nothing is cleared, added or thrown.
    BuildLocalFileList(unchanged, (root / "missing").string(), root.string());
    EXPECT_EQ(unchanged.size(), list.size());
    fs::remove_all(root);
}

// The node's own names are its .xml file in any case and paths under its folder. Refused are:
// another Id or an Id that only starts with 7; "..", "." and empty parts; a drive colon; forward
// slashes; absolute paths; and an embedded NUL byte.
TEST(IsNodeFileName, OnlyTheNodesOwnPartPasses)
{
    for (const char* good : {"7.xml", "7.XML", "7\\a.txt", "7\\子\\b"})
        EXPECT_TRUE(IsNodeFileName(good, 7)) << good;
    for (const char* bad : {"8.xml", "70\\a", "7\\..\\8\\a", "7\\", "7\\a\\..", "..\\7.xml", "7\\c:x", "/etc/x", "7/a",
                            "7\\\\a", "7\\.\\a"})
        EXPECT_FALSE(IsNodeFileName(bad, 7)) << bad;
    EXPECT_FALSE(IsNodeFileName(std::string_view("7\\a\0b", 5), 7));
    // Names are compared without regard to case, but a longer extension still makes them differ.
    EXPECT_TRUE(SameFileName("7\\A.txt", "7\\a.TXT"));
    EXPECT_FALSE(SameFileName("7\\a.txt", "7\\a.txt2"));
}

}  // namespace
