// A whole-file write that stands for data a later step deletes reaches the disk before it takes
// the target's name; output made again by a new run is not flushed. The flushes and the step
// that gives the target its name are seen through the fault seam's record.
#include "foundation/AtomicFile.h"

#include "support/FlushOrderRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Tamrovel::File;
using Tamrovel::Testing::CFlushOrderRecorder;

namespace {

// Reads the whole file as raw bytes, so contents compare exactly.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(AtomicFileFlush, AFlushedWriteReachesTheDiskBeforeItReplacesTheTarget)
{
    const Tamrovel::Testing::CTempFolder temp;
    const fs::path target = temp.Path() / "Book.xml";
    // Three writers of the same target; the third removes the target the loop just wrote, so it
    // has no file to replace, yet it must still flush once.
    const struct Case {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"WriteWholeFile", [&] { WriteWholeFile(target, "new"); }},
        {"CAtomicFile",
         [&] {
             CAtomicFile file(target, CAtomicFile::Flush::Yes);
             file.Write("new");
             file.Commit();
         }},
        {"CAtomicFile keeping the target",
         [&] {
             fs::remove(target);
             CAtomicFile file(target);
             file.Write("new");
             file.Commit(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "old", written unflushed before the recorder exists, so that write
        // stays out of the record.
        WriteWholeFile(target, "old", CAtomicFile::Flush::No);
        std::vector<CFlushOrderRecorder::Flushed> flushes;
        std::vector<std::string> faults;
        size_t commits = 0;
        {
            // The recorder watches the temporary folder and counts a rename onto the target as the
            // commit; its record is copied out before it goes out of scope.
            CFlushOrderRecorder recorder(temp.Path(), CFlushOrderRecorder::RenameOnto(target));
            c.write();
            flushes = recorder.Flushes();
            faults = recorder.Faults();
            commits = recorder.Commits();
        }
        EXPECT_EQ(ReadAll(target), "new");
        EXPECT_EQ(commits, 1u) << "the target takes its new content once";
        // The message, and faults.front() in it, is evaluated only when the expectation fails, so
        // the vector is never empty there.
        EXPECT_TRUE(faults.empty()) << "the target was replaced before the flush: " << faults.front();
        // ASSERT ends the case before flushes[0] is read from an empty record.
        ASSERT_EQ(flushes.size(), 1u) << "the new content is flushed once";
        EXPECT_EQ(flushes[0].op, Tamrovel::Fault::Op::Flush);
        EXPECT_EQ(fs::path(flushes[0].path).parent_path(), target.parent_path());
        EXPECT_TRUE(TempFileWriter(fs::path(flushes[0].path).filename().string()))
            << "the temporary is flushed, not the target";
    }
}

TEST(AtomicFileFlush, OutputMadeAgainIsNotFlushed)
{
    const Tamrovel::Testing::CTempFolder temp;
    const fs::path target = temp.Path() / "Content.htm";
    // Here the recorder exists before the write, so the unflushed write of the target is seen and
    // listed by its path.
    CFlushOrderRecorder recorder(temp.Path(), CFlushOrderRecorder::RenameOnto(target));
    WriteWholeFile(target, "page", CAtomicFile::Flush::No);
    EXPECT_EQ(ReadAll(target), "page");
    EXPECT_TRUE(recorder.Flushes().empty());
    EXPECT_EQ(recorder.UnflushedData(), std::vector<std::string>{target.string()});
}

}  // namespace
