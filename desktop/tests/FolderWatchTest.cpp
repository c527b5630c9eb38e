// The folder watch: what it reports and when it ends.

#include "desktop/FolderWatch.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>

namespace fs = std::filesystem;

TEST(FolderWatch, ReportsChangesBelowTheFolderAndEndsWithIt)
{
    CTempFolder temp;
    const fs::path folder = temp / "N5";
    fs::create_directories(folder / "res");
    std::atomic<int> changes{0};
    Tamrovel::CFolderWatch watch(folder, [&] { ++changes; });
    ASSERT_TRUE(Eventually([&] {
        MakeFile(folder / "a.txt", "a");
        return changes > 0;
    }));
    const int before = changes;
    MakeFile(folder / "res/p.png", "p");
    EXPECT_TRUE(Eventually([&] { return changes > before; }));
    // A folder made after the watch began is watched too, from the report of its making on.
    const int beforeFolder = changes;
    fs::create_directories(folder / "later");
    ASSERT_TRUE(Eventually([&] { return changes > beforeFolder; }));
    const int seen = changes;
    MakeFile(folder / "later/b.txt", "b");
    EXPECT_TRUE(Eventually([&] { return changes > seen; }));

    fs::remove_all(folder);
    EXPECT_TRUE(Eventually([&] { return !watch.IsRunning(); }));
}

TEST(FolderWatch, StopEndsAQuietWatchAndAMissingFolderIsNoWatch)
{
    CTempFolder temp;
    Tamrovel::CFolderWatch quiet(temp.Path(), [] {});
    quiet.Stop();
    EXPECT_FALSE(quiet.IsRunning());
    Tamrovel::CFolderWatch missing(temp / "missing", [] {});
    EXPECT_TRUE(Eventually([&] { return !missing.IsRunning(); }));
}
