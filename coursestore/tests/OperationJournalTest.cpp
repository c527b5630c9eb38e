// The operation journal on its own: entries that name awkward paths come back whole, an entry that
// cannot be judged yet (or that a running operation holds) waits with everything it names, and
// what older versions left without an entry is put back or removed.
#include "coursestore/OperationJournal.h"

#include "coursestore/NodeFile.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class OperationJournalTest : public ::testing::Test {
protected:
    fs::path NodeResource() const { return course.GetNodeResourceFolder(); }
    fs::path Data() const { return NodeResource().parent_path().parent_path(); }
    size_t Entries() const
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(Data()))
            count += entry.path().extension() == ".journal";
        return count;
    }
    COperationJournal::CourseState State() { return {&course.GetDatabase(), "蓝天"}; }
    static std::string InodeText(const fs::path& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? std::to_string(info.st_ino) : "0";
    }

    CTestCourse course;
    COperationJournal journal{Data()};
};

// The editor names the folder with a closing separator; its saves' entries lie where the
// course's opening looks.
TEST_F(OperationJournalTest, TheNodeResourceFolderGivesTheDataFolderWithOrWithoutAClosingSeparator)
{
    for (const std::string& folder : {NodeResource().string(), NodeResource().string() + "/"})
        EXPECT_EQ(COperationJournal::OfNodeResource(folder).GetDataFolder(), Data()) << folder;
}

TEST_F(OperationJournalTest, ADroppedSaveTakesItsCopiesAlongWhateverTheirNames)
{
    const fs::path res = NodeResource() / "N9" / "res";
    const fs::path page = MakeFile(NodeResource() / "N9" / "Content.htm", "old page");
    std::vector<fs::path> files;
    for (const char* name : {"a\nb.png", "100%.png", "tab\there.png", "图 1.png"})
        files.push_back(MakeFile(res / name, "copy"));
    const fs::path kept = MakeFile(res / "kept.png", "the page's own");
    {
        COperationJournal::Intent intent;
        intent.kind = COperationJournal::Kind::PageSave;
        intent.page = page;
        intent.files = files;
        struct stat info {};
        ASSERT_EQ(::stat(page.c_str(), &info), 0);
        intent.pageInode = info.st_ino;
        COperationJournal::CEntry entry = journal.Begin(intent);
        // A running save holds its entry: no settling takes its copies meanwhile.
        EXPECT_EQ(journal.Recover(State()), 0u);
        for (const fs::path& file : files)
            EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(journal.Recover({}), 1u);
    for (const fs::path& file : files)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(ReadBytes(page), "old page");
    EXPECT_EQ(Entries(), 0u);
}

// An entry as earlier versions wrote it (their own escapes of "%", TAB and line ends, the same
// bytes) settles as one written now does.
TEST_F(OperationJournalTest, AnEntryOfAnEarlierVersionSettles)
{
    const fs::path page = MakeFile(NodeResource() / "N9" / "Content.htm", "old page");
    const fs::path copy = MakeFile(NodeResource() / "N9" / "res" / "100%\tsure\n.png", "copy");
    // The page was not replaced: the save is undone.
    MakeFile(Data() / "Operation-0000000001-1-0.journal",
             "kind\tpage-save\nmark\t0\nfirst\t0\npage\tCourseware/NodeResource/N9/Content.htm\ninode\t" +
                 InodeText(page) + "\nfile\tCourseware/NodeResource/N9/res/100%25%09sure%0A.png\nend\n");
    EXPECT_EQ(journal.Recover(State()), 1u);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(ReadBytes(page), "old page");
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(OperationJournalTest, AnEntryThatCannotBeJudgedYetWaitsWithItsStageAndBackup)
{
    CNodeFile section = course.Root().AddChild("甲");
    fs::path stage;
    {
        CBookDatabase::CBatch batch(course.GetDatabase());
        COperationJournal::CEntry entry = journal.BeginNewSections(course.GetDatabase(), batch, true);
        stage = entry.GetIntent().stage;
        MakeFile(stage / "new" / std::to_string(section.GetId()) / "Content.htm", "new page");
        ASSERT_TRUE(batch.Commit());
    }
    const fs::path backup = COperationJournal::FreshFolderName(NodeResource().parent_path(),
                                                               COperationJournal::BackupTag);
    const fs::path target = NodeResource() / "images";
    MakeFile(backup / "0" / "old.gif", "old image");
    MakeFile(target / "new.gif", "new image");
    COperationJournal::Intent change;
    change.kind = COperationJournal::Kind::Template;
    change.templateName = "新";
    change.backup = backup;
    change.replacements.push_back({target, NodeResource() / ".images.tmp1.0.00000000", true});
    {
        COperationJournal::CEntry entry = journal.Begin(change);
    }

    // Without the database and the stored name nothing can be judged: all stays.
    EXPECT_EQ(journal.Recover({}), 0u);
    EXPECT_EQ(Entries(), 2u);
    EXPECT_TRUE(fs::exists(stage / "new"));
    EXPECT_TRUE(fs::exists(backup / "0" / "old.gif"));

    // The committed import finishes: the new page takes the section's place. The template
    // change was not stored: its old folder comes back.
    EXPECT_EQ(journal.Recover(State()), 2u);
    EXPECT_EQ(ReadBytes(section.GetFolder() / "Content.htm"), "new page");
    EXPECT_EQ(ReadBytes(target / "old.gif"), "old image");
    EXPECT_FALSE(fs::exists(target / "new.gif"));
    EXPECT_FALSE(fs::exists(stage));
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(OperationJournalTest, WhatOlderVersionsLeftIsPutBackOrRemoved)
{
    CNodeFile kept = course.Root().AddChild("甲");
    // A delete killed between moving the folder aside and deleting the row; another whose row went.
    fs::rename(kept.GetFolder(), NodeResource() / (".N" + std::to_string(kept.GetId()) + ".deleting"));
    MakeFile(NodeResource() / ".N900.deleting" / "x.txt");
    MakeFile(NodeResource().parent_path() / ".template-backup-4242" / "0" / "a.gif");
    journal.Recover(State());
    EXPECT_TRUE(fs::is_directory(kept.GetFolder()));
    for (const auto& entry : fs::directory_iterator(NodeResource()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    EXPECT_FALSE(fs::exists(NodeResource().parent_path() / ".template-backup-4242"));
}

// A file that is no whole entry of ours (cut short, or written by hand) is dropped and changes
// nothing.
TEST_F(OperationJournalTest, AnEntryThatIsNoWholeEntryIsDroppedAndChangesNothing)
{
    CNodeFile section = course.Root().AddChild("甲");
    MakeFile(section.GetFolder() / "Content.htm", "page");
    // "%1G" is no escape: the file it would name if read as one ("\x01", the G dropped) stays.
    const fs::path named = MakeFile(section.GetFolder() / "res" / "a\x01.png", "picture");
    const std::string id = std::to_string(section.GetId());
    for (const std::string& text :
         std::vector<std::string>{"kind\tdelete\nmark\t0\nid\t" + id + "\n", "kind\tdelete\nmark\t0\nid\t%zz\nend\n",
                                  "kind\tpage-save\nmark\t0\npage\t" + (section.GetFolder() / "Content.htm").string() +
                                      "\ninode\t" + InodeText(section.GetFolder() / "Content.htm") + "\nfile\t" +
                                      (section.GetFolder() / "res" / "a%1G.png").string() + "\nend\n",
                                  "kind\tunknown\nend\n", std::string()}) {
        MakeFile(Data() / "Operation-0000000001-1-0.journal", text);
        EXPECT_NO_THROW(journal.Recover(State()));
        EXPECT_EQ(Entries(), 0u);
        EXPECT_EQ(ReadBytes(section.GetFolder() / "Content.htm"), "page");
        EXPECT_TRUE(fs::exists(named));
    }
}

}  // namespace
