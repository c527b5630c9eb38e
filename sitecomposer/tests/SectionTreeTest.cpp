// A section folder copied into a folder made for it, into one an earlier run left, and into a
// link that leads back into the section folder.
#include "support/ComposeCourse.h"

#include "foundation/FolderOps.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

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

TEST_F(SectionTreeTest, ATargetLeadingIntoTheSectionIsRefused)
{
    fs::create_directories(target.parent_path());
    fs::create_directory_symlink(section / "res", target);
    const Tamrovel::File::CListedFolder tree(section);
    EXPECT_THROW(Tamrovel::File::CopyFolderIntoNew(tree, target, true, nullptr), Tamrovel::File::CFileException);
    EXPECT_FALSE(fs::exists(section / "res" / "res"));
}

}  // namespace
