// A whole-file write that stands for data a later step deletes reaches the disk before it takes
// the target's name; output made again by a new run is not flushed. The flushes are counted
// through the test program's own fsync and fdatasync, which pass each call on to the C library's.
#include "foundation/AtomicFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace Tamrovel::File;

namespace {

struct Flush {
    fs::path file;
    std::string targetThen;  // the target's content at the flush
};

std::mutex g_lock;
fs::path g_target;  // flushes are recorded while set
std::vector<Flush> g_flushes;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int Flushed(int fd, const char* name)
{
    using FlushFunction = int (*)(int);
    const auto real = reinterpret_cast<FlushFunction>(::dlsym(RTLD_NEXT, name));
    {
        std::lock_guard guard(g_lock);
        if (!g_target.empty()) {
            std::error_code error;
            g_flushes.push_back({fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error), ReadAll(g_target)});
        }
    }
    return real(fd);
}

// Records the flushes made while it lives.
class FlushRecorder {
public:
    explicit FlushRecorder(const fs::path& target)
    {
        std::lock_guard guard(g_lock);
        g_target = target;
        g_flushes.clear();
    }
    ~FlushRecorder()
    {
        std::lock_guard guard(g_lock);
        g_target.clear();
    }
    std::vector<Flush> Flushes() const
    {
        std::lock_guard guard(g_lock);
        return g_flushes;
    }
};

}  // namespace

extern "C" int fsync(int fd)
{
    return Flushed(fd, "fsync");
}

extern "C" int fdatasync(int fd)
{
    return Flushed(fd, "fdatasync");
}

namespace {

TEST(AtomicFileFlush, AFlushedWriteReachesTheDiskBeforeItReplacesTheTarget)
{
    const Tamrovel::Testing::CTempFolder temp;
    const fs::path target = temp.Path() / "Book.xml";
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
        WriteWholeFile(target, "old", CAtomicFile::Flush::No);
        std::vector<Flush> flushes;
        {
            FlushRecorder recorder(target);
            c.write();
            flushes = recorder.Flushes();
        }
        EXPECT_EQ(ReadAll(target), "new");
        ASSERT_EQ(flushes.size(), 1u) << "the new content is flushed once";
        EXPECT_EQ(flushes[0].file.parent_path(), target.parent_path());
        EXPECT_TRUE(TempFileWriter(flushes[0].file.filename().string())) << "the temporary is flushed, not the target";
        EXPECT_NE(flushes[0].targetThen, "new") << "the target was replaced before the flush";
    }
}

TEST(AtomicFileFlush, OutputMadeAgainIsNotFlushed)
{
    const Tamrovel::Testing::CTempFolder temp;
    const fs::path target = temp.Path() / "Content.htm";
    FlushRecorder recorder(target);
    WriteWholeFile(target, "page", CAtomicFile::Flush::No);
    EXPECT_EQ(ReadAll(target), "page");
    EXPECT_TRUE(recorder.Flushes().empty());
}

}  // namespace
