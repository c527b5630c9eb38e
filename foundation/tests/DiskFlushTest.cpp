// What is to be flushed reaches the disk: up to 16 paths each by a flush of its own, 17 and more
// by one flush of their file system; a path added twice counts once; what is not there is passed
// over. The flushes are seen through the fault seam's record.
#include "foundation/DiskFlush.h"
#include "foundation/FaultPoint.h"

#include "support/FlushOrderRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fs = std::filesystem;
namespace Fault = Tamrovel::Fault;
using Tamrovel::File::CDiskFlush;
using Tamrovel::Testing::CFlushOrderRecorder;

namespace {

const auto kNoCommit = [](Fault::Op, std::string_view, std::string_view) { return false; };

}  // namespace

TEST(DiskFlush, SixteenPathsAreFlushedOneByOneAndSeventeenWithTheirFileSystem)
{
    const struct Case {
        const char* name;
        int files;
        bool inTree;      // the files lie in a tree (its folder and a sub-folder count too) added whole
        bool addedTwice;  // the first file is added once more
        bool oneByOne;
    } cases[] = {
        {"16 files", 16, false, false, true},
        {"17 files", 17, false, false, false},
        {"16 files, one of them added twice", 16, false, true, true},
        {"a tree of 14 files in a sub-folder: 16 paths", 14, true, false, true},
        {"a tree of 15 files in a sub-folder: 17 paths", 15, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tamrovel::Testing::CTempFolder temp;
        std::set<std::string> paths;
        CDiskFlush flush;
        for (int i = 0; i < c.files; ++i) {
            const fs::path file = temp.Write((c.inTree ? "tree/sub/" : "files/") + std::to_string(i) + ".txt", "x");
            paths.insert(file.string());
            if (!c.inTree)
                flush.AddFile(file);
        }
        if (c.addedTwice)
            flush.AddFile(temp / "files" / "0.txt");
        if (c.inTree) {
            paths.insert((temp / "tree").string());
            paths.insert((temp / "tree" / "sub").string());
            flush.AddTree(temp / "tree");
        }
        std::vector<CFlushOrderRecorder::Flushed> flushes;
        {
            CFlushOrderRecorder recorder(temp.Path(), kNoCommit);
            flush.Flush();
            flushes = recorder.Flushes();
        }
        if (c.oneByOne) {
            std::multiset<std::string> single;
            for (const auto& flushed : flushes) {
                EXPECT_EQ(flushed.op, Fault::Op::Flush) << flushed.path;
                single.insert(flushed.path);
            }
            EXPECT_EQ(single, std::multiset<std::string>(paths.begin(), paths.end()));
        } else {
            ASSERT_EQ(flushes.size(), 1u);
            EXPECT_EQ(flushes[0].op, Fault::Op::FlushAll);
        }
        EXPECT_TRUE(flush.IsEmpty());
    }
}

TEST(DiskFlush, WhatIsNotThereIsPassedOver)
{
    Tamrovel::Testing::CTempFolder temp;
    const fs::path file = temp.Write("single.txt", "y");
    CDiskFlush flush;
    flush.AddFile(file);
    flush.AddFolder(temp.Path());
    flush.AddFile(temp / "missing.txt");
    flush.AddTree(temp / "missing");
    CFlushOrderRecorder recorder(temp.Path(), kNoCommit);
    flush.Flush();
    EXPECT_EQ(recorder.Flushes(), (std::vector<CFlushOrderRecorder::Flushed>{{Fault::Op::Flush, file.string()},
                                                                             {Fault::Op::Flush, temp.Path().string()}}));
}
