// The package's record of unfinished work: what one run writes the next reads, an upload's
// position only while the file keeps its size and time, and lines that cannot be read dropped.
#include "sync/mirroragent/TransferRecord.h"

#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

class TransferRecordTest : public ::testing::Test {
protected:
    // The folder name carries the process id, so test processes running at the same time do not
    // share a record.
    TransferRecordTest() : folder(fs::temp_directory_path() / ("record-" + std::to_string(::getpid())))
    {
        // Clearing first keeps a record left by an earlier run that crashed from being read as
        // this run's.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~TransferRecordTest() override { fs::remove_all(folder); }

    std::string Text() const
    {
        std::ifstream in(folder / "Progress.txt", std::ios::binary);
        // A missing or empty file gives an empty string, which is how the last check sees a record
        // with nothing left in it.
        return FromCp936(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    fs::path folder;
};

TEST_F(TransferRecordTest, WhatOneRunWritesTheNextReads)
{
    {
        CTransferRecord record(folder / "Progress.txt");
        record.BeginNode(0, 5);
        // Any direction other than 0 is stored as 1: this node comes back as Node,1,6.
        record.BeginNode(7, 6);  // any other direction is a download
        record.SetUpload(2, "5\\讲义,全文.bin", 131072, 3000000, 1500000000);
        record.SetUpload(1, "5.xml", 0, 100, 1500000001);
        // A second SetUpload for the same root and name updates that upload's line where it
        // stands, ahead of 5.xml, instead of adding a line.
        record.SetUpload(2, "5\\讲义,全文.bin", 196608, 3000000, 1500000000);
    }
    // The name is the last field, so the commas inside it survive the round trip.
    EXPECT_EQ(Text(), "Node,0,5\r\nNode,1,6\r\nUpload,2,196608,3000000,1500000000,5\\讲义,全文.bin\r\n"
                      "Upload,1,0,100,1500000001,5.xml\r\n");
    CTransferRecord record(folder / "Progress.txt");
    EXPECT_TRUE(record.IsNodeUnfinished(0, 5));
    EXPECT_TRUE(record.IsNodeUnfinished(1, 6));
    EXPECT_FALSE(record.IsNodeUnfinished(0, 6));
    EXPECT_EQ(record.UploadPosition(2, "5\\讲义,全文.BIN", 3000000, 1500000000), 196608) << "names ignore ASCII case";
    EXPECT_EQ(record.UploadPosition(2, "5\\讲义,全文.bin", 3000001, 1500000000), 0) << "the file grew";
    EXPECT_EQ(record.UploadPosition(2, "5\\讲义,全文.bin", 3000000, 1500000009), 0) << "the file changed";
    EXPECT_EQ(record.UploadPosition(1, "5\\讲义,全文.bin", 3000000, 1500000000), 0) << "another root";
    EXPECT_TRUE(record.HasUpload(1, "5.xml"));

    record.EndUpload(2, "5\\讲义,全文.bin");
    record.EndUpload(1, "5.xml");
    record.EndNode(0, 5);
    record.EndNode(1, 6);
    // Ending every node and upload leaves the file with no lines at all.
    EXPECT_EQ(Text(), "");
}

TEST_F(TransferRecordTest, LinesThatCannotBeReadAreDropped)
{
    // Dropped in turn: a missing field, a non-numeric direction, too few fields, an empty name, a
    // position of 99 past the size of 20, and a negative position.
    std::ofstream(folder / "Progress.txt", std::ios::binary)
        << "Node,0\r\nNode,x,5\r\nUpload,2,10,20\r\nUpload,2,10,20,30,\r\nUpload,2,99,20,30,5\\a.bin\r\n"
           "Upload,2,-1,20,30,5\\b.bin\r\nrubbish\r\nNode,0,7\r\n";
    CTransferRecord record(folder / "Progress.txt");
    EXPECT_TRUE(record.IsNodeUnfinished(0, 7));
    EXPECT_FALSE(record.IsNodeUnfinished(0, 5));
    EXPECT_EQ(record.UploadPosition(2, "5\\a.bin", 20, 30), 0) << "a position beyond the size";
    EXPECT_EQ(record.UploadPosition(2, "5\\b.bin", 20, 30), 0);
    EXPECT_TRUE(record.HasUpload(2, "5\\a.bin")) << "still sent again";

    // A record that cannot be read or written resumes nothing and stops nothing.
    fs::remove(folder / "Progress.txt");
    // A directory standing at the record's path can be neither read nor written.
    fs::create_directories(folder / "Progress.txt");
    CTransferRecord unusable(folder / "Progress.txt");
    EXPECT_FALSE(unusable.IsNodeUnfinished(0, 7));
    EXPECT_NO_THROW(unusable.BeginNode(0, 8));
    // The record still keeps in memory what it could not write.
    EXPECT_TRUE(unusable.IsNodeUnfinished(0, 8));
    EXPECT_TRUE(fs::is_directory(folder / "Progress.txt"));
}

}  // namespace
