// A section folder copied into a folder made for it, into one an earlier run left, into a link that
// leads back into the section folder, and in place of what was there; when such a copy holds nothing.
#include "support/ComposeCourse.h"

#include "foundation/FolderOps.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SectionTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(section / "Content.htm", "<html></html>");
        WriteBytes(section / "res" / "深 层" / "pic.bin", std::string(5000, 'p'));
        WriteBytes(section / ".hidden", "h");
        fs::create_directories(section / "empty");
        fs::create_symlink(temp / "secret.txt", section / "link.txt");
        fs::last_write_time(section / "Content.htm", fs::file_time_type{} + std::chrono::hours(500000));
    }

    CTempFolder temp;
    fs::path section = temp / "N7";
    fs::path target = temp / "Content" / "N7";
};

TEST_F(SectionTreeTest, CopiesTheListedTreeIntoANewFolder)
{
    const Tamrovel::File::CListedFolder tree(section);
    EXPECT_EQ(tree.Bytes(), 13u + 5000u);
    fs::create_directories(target.parent_path());
    Tamrovel::File::CopyFolderIntoNew(tree, target, true, nullptr);
    EXPECT_EQ(ReadBytes(target / "Content.htm"), "<html></html>");
    EXPECT_EQ(ReadBytes(target / "res" / "深 层" / "pic.bin"), std::string(5000, 'p'));
    EXPECT_EQ(fs::last_write_time(target / "Content.htm"), fs::last_write_time(section / "Content.htm"));
    EXPECT_TRUE(fs::is_directory(target / "empty"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "link.txt")));
    EXPECT_FALSE(fs::exists(target / ".hidden"));
}

TEST_F(SectionTreeTest, AFolderOfAnEarlierRunIsReplacedAndCleared)
{
    WriteBytes(target / "Content.htm", "old");
    WriteBytes(target / "keep.txt", "k");
    WriteBytes(target / ".Content.htm.tmp99999999.2.abcdef01", "half");
    const Tamrovel::File::CListedFolder tree(section);
    Tamrovel::File::CopyFolderIntoNew(tree, target, true, nullptr);
    EXPECT_EQ(ReadBytes(target / "Content.htm"), "<html></html>");
    EXPECT_EQ(ReadBytes(target / "keep.txt"), "k");
    EXPECT_FALSE(fs::exists(target / ".Content.htm.tmp99999999.2.abcdef01"));
}

// A work folder that only shows once whole takes the section's copy in place of what was there: an
// earlier folder goes with its files, a link goes without what it leads to being touched.
TEST_F(SectionTreeTest, ReplacingLeavesTheTargetHoldingTheSectionAlone)
{
    const std::vector<std::pair<const char*, std::function<void()>>> earlier = {
        {"folder",
         [&] {
             WriteBytes(target / "Content.htm", "old");
             WriteBytes(target / "res" / "stale.bin", "stale");
         }},
        {"link into the section",
         [&] {
             fs::create_directories(target.parent_path());
             fs::create_directory_symlink(section / "res", target);
         }},
        {"nothing", [] {}},
    };
    for (const auto& [what, make] : earlier) {
        SCOPED_TRACE(what);
        fs::remove_all(target.parent_path());
        make();
        const Tamrovel::File::CListedFolder tree(section);
        Tamrovel::File::CopyFolderIntoNew(tree, target, true, nullptr, nullptr, Tamrovel::File::ExistingTarget::Replace);
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(ReadBytes(target / "Content.htm"), "<html></html>");
        EXPECT_EQ(ReadBytes(target / "res" / "深 层" / "pic.bin"), std::string(5000, 'p'));
        EXPECT_FALSE(fs::exists(target / "res" / "stale.bin"));
        EXPECT_TRUE(fs::exists(section / "res" / "深 层" / "pic.bin")) << "the section keeps its files";
        EXPECT_FALSE(fs::exists(section / "res" / "Content.htm"));
    }
}

// A listed folder whose copy is an empty folder: one without files and folders; hidden entries and
// links are not copied, so they do not count.
TEST(SectionTree, ACopyHoldsNothingOnlyWithoutVisibleFilesAndFolders)
{
    CTempFolder temp;
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"", [](const fs::path&) {}},
        {"hidden", [](const fs::path& folder) { WriteBytes(folder / ".hidden", "h"); }},
        {"link", [&](const fs::path& folder) { fs::create_symlink(temp / "elsewhere.txt", folder / "link.txt"); }},
        {"empty folder", [](const fs::path& folder) { fs::create_directories(folder / "empty"); }},
        {"file", [](const fs::path& folder) { WriteBytes(folder / "a.txt", ""); }},
    };
    const std::set<std::string> copyingNothing = {"", "hidden", "link"};
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [what, make] = cases[i];
        const fs::path folder = temp / ("N" + std::to_string(i));
        fs::create_directories(folder);
        make(folder);
        EXPECT_EQ(Tamrovel::File::CListedFolder(folder).CopiesNothing(), copyingNothing.count(what) > 0) << what;
    }
}

TEST_F(SectionTreeTest, ATargetLeadingIntoTheSectionIsRefused)
{
    fs::create_directories(target.parent_path());
    fs::create_directory_symlink(section / "res", target);
    const Tamrovel::File::CListedFolder tree(section);
    EXPECT_THROW(Tamrovel::File::CopyFolderIntoNew(tree, target, true, nullptr), Tamrovel::File::CFileException);
    EXPECT_FALSE(fs::exists(section / "res" / "res"));
}

}  // namespace
