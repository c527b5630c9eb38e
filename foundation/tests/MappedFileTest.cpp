/*
 * Exercises CMappedFile on real files in a temporary folder: inserts that move the tail, appends,
 * truncation, clamped seeks, peeks and reads, preset lengths, timestamps and sizes past 4 GiB.
 * Open's last argument creates a new file when true and opens an existing one when false. Failures
 * must throw CFileException and leave the file's bytes, size and position unchanged.
 */
#include "foundation/Exception.h"
#include "foundation/MappedFile.h"
#include "foundation/StringUtil.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::File;
using Testing::CTempFolder;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Builds lowercase bytes that do not repeat every 26, because the i / 26 term shifts each run: i =
// 0 gives 'a', and i = 26 gives (182 + 1) % 26 = 1, 'b'. A tail moved to a wrong offset therefore
// shows.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

}  // namespace

TEST(MappedFile, InsertMovesTheTail)
{
    CTempFolder temp;
    // The cases insert at the start, in the middle, exactly at the end and into an empty file,
    // then into files above 3 MiB, once with a 70000-byte block.
    struct Case {
        size_t size, position;
        std::string data;
    } cases[] = {
        {10, 0, "XYZ"},
        {10, 3, "12345"},
        {10, 10, "end"},
        {0, 0, "only"},
        {3 * 1024 * 1024 + 17, 1000, std::string(70000, '#')},
        {3 * 1024 * 1024 + 17, 2 * 1024 * 1024 + 5, "mid"},
    };
    for (const Case& c : cases) {
        const std::string old = Pattern(c.size);
        temp.Write("f.bin", old);
        CMappedFile file;
        file.Open(temp / "f.bin", accessWrite, shareNone, false);
        file.Seek(static_cast<int64_t>(c.position), seekBegin);
        EXPECT_EQ(file.Insert(c.data.data(), c.data.size()), c.data.size());
        EXPECT_EQ(file.GetPosition(), c.position + c.data.size());
        EXPECT_EQ(file.GetSize(), c.size + c.data.size());
        file.Close();
        std::string expected = old;
        expected.insert(c.position, c.data);
        EXPECT_TRUE(temp.Read("f.bin") == expected) << c.size << "@" << c.position;
    }
}

TEST(MappedFile, AppendAndSetEnd)
{
    CTempFolder temp;
    CMappedFile file;
    file.Open(temp / "new.bin", accessWrite, shareNone, true);
    EXPECT_EQ(file.GetSize(), 0u);
    file.Append("hello", 5);
    EXPECT_EQ(file.GetPosition(), 5u);
    file.Seek(0, seekBegin);
    EXPECT_EQ(file.Append("", 0), 0u);
    EXPECT_EQ(file.GetPosition(), 5u) << "an empty append only moves to the end";
    file.Seek(2, seekBegin);
    // SetEnd cuts the file at the current position, keeping 2 of its 5 bytes.
    EXPECT_TRUE(file.SetEnd());
    EXPECT_EQ(file.GetSize(), 2u);
    file.Close();
    EXPECT_EQ(temp.Read("new.bin"), "he");
}

TEST(MappedFile, SeekClampsAtTheStart)
{
    CTempFolder temp;
    temp.Write("f", Pattern(10));
    CMappedFile file;
    file.Open(temp / "f", accessRead, shareAll, false);
    struct Case {
        int64_t start, offset;
        SeekOrigin origin;
        int64_t result;
        uint64_t position;
    } cases[] = {
        {4, -5, seekBegin, 4, 0}, {2, -5, seekCurrent, 2, 0}, {2, 3, seekCurrent, 3, 5},
        {0, -3, seekEnd, -3, 7},  {0, -11, seekEnd, 0, 0},    {5, 0, seekBegin, 0, 0},
    };
    // An in-range seek returns the offset it was given. A seek before the start moves to 0 and
    // returns the position held before: from 4, Seek(-5, seekBegin) gives 0 and returns 4. From 0,
    // Seek(-3, seekEnd) on 10 bytes gives 7 and returns -3.
    for (const Case& c : cases) {
        file.Seek(c.start, seekBegin);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result) << c.start << " " << c.offset;
        EXPECT_EQ(file.GetPosition(), c.position) << c.start << " " << c.offset;
    }
}

TEST(MappedFile, FailedInsertLeavesTheFileAsItWas)
{
    CTempFolder temp;
    const std::string old = Pattern(4000);
    temp.Write("f", old);
    {
        CMappedFile readOnly;
        readOnly.Open(temp / "f", accessRead, shareAll, false);
        readOnly.Seek(10, seekBegin);
        // A file opened for reading refuses Insert with an exception and keeps its 4000 bytes.
        EXPECT_THROW(readOnly.Insert("abc", 3), CFileException);
        EXPECT_EQ(readOnly.GetSize(), 4000u);
    }
    {
        CMappedFile file;
        file.Open(temp / "f", accessWrite, shareNone, false);
        file.Seek(100, seekBegin);
        const std::string big(10000, 'x');
        // Inserting 10000 bytes would make the file 14000, above the 8000 given to CFileSizeLimit.
        // Insert must therefore throw with size and position unchanged.
        Testing::CFileSizeLimit limit(8000);
        EXPECT_THROW(file.Insert(big.data(), big.size()), CFileException);
        EXPECT_EQ(file.GetSize(), 4000u);
        EXPECT_EQ(file.GetPosition(), 100u);
    }
    EXPECT_EQ(temp.Read("f"), old);
}

TEST(MappedFile, InsertBeyondTheEndIsRefused)
{
    CTempFolder temp;
    temp.Write("f", "abc");
    CMappedFile file;
    file.Open(temp / "f", accessWrite, shareNone, false);
    // Position 10 lies past the end of the 3-byte file, so Insert throws and the file keeps "abc".
    file.Seek(10, seekBegin);
    try {
        file.Insert("x", 1);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_THAT(e.what(), HasSubstr("末尾之后"));
    }
    EXPECT_EQ(temp.Read("f"), "abc");
}

TEST(MappedFile, PeekReadAndWrite)
{
    CTempFolder temp;
    const std::string content = Pattern(120000);
    temp.Write("f", content);
    CMappedFile file;
    file.Open(temp / "f", accessRead, shareAll, false);
    std::string buffer(65536, '\0');
    file.Seek(100000, seekBegin);
    // Only 20000 bytes remain after offset 100000, so Peek returns 20000 and leaves the position
    // where it was. Read then advances the position to 120000.
    EXPECT_EQ(file.Peek(buffer.data(), 65536), 20000);
    EXPECT_EQ(file.GetPosition(), 100000u);
    EXPECT_EQ(buffer.substr(0, 20000), content.substr(100000));
    EXPECT_EQ(file.Read(buffer.data(), 65536), 20000);
    EXPECT_EQ(file.GetPosition(), 120000u);
    EXPECT_EQ(file.Read(buffer.data(), 10), 0);
    EXPECT_EQ(file.Peek(buffer.data(), 0), 0);

    CMappedFile out;
    out.Open(temp / "w", accessWrite, shareNone, true);
    EXPECT_EQ(out.Write("0123456789", 10), 10);
    EXPECT_EQ(out.GetSize(), 10u);
    out.Seek(5, seekBegin);
    EXPECT_EQ(out.Write("ab", 2), 2);
    EXPECT_EQ(out.GetSize(), 10u) << "a write inside the file does not grow it";
    EXPECT_EQ(out.GetPosition(), 7u);
    out.Close();
    EXPECT_EQ(temp.Read("w"), "01234ab789");
}

TEST(MappedFile, SetLengthThenPiecewiseWrites)
{
    CTempFolder temp;
    const std::string content = Pattern(5000);
    CMappedFile file;
    file.Open(temp / "piece", accessWrite, shareNone, true);
    // SetLength sizes the new file to 5000 before any write and leaves the position at 0. The
    // writes then fill it in 1024-byte pieces, the last of 904.
    file.SetLength(5000);
    EXPECT_EQ(file.GetPosition(), 0u);
    for (size_t at = 0; at < content.size(); at += 1024)
        file.Write(content.data() + at, static_cast<int64_t>(std::min<size_t>(1024, content.size() - at)));
    EXPECT_EQ(file.GetSize(), 5000u);
    // The value must come back as st_mtime once the file is closed.
    file.SetLastWriteTime(1234567890);
    file.Close();
    EXPECT_EQ(temp.Read("piece"), content);
    struct stat st;
    ASSERT_EQ(::stat((temp / "piece").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1234567890);
}

TEST(MappedFile, OpenErrors)
{
    CTempFolder temp;
    CMappedFile file;
    try {
        file.Open(temp / "missing", accessRead, shareAll, false);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_THAT(e.what(), HasSubstr("无法打开文件 " + (temp / "missing").string() + " ！("));
    }
    // A failed Open leaves the object closed, and opening a folder throws as well.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_THROW(file.Open(temp.Path(), accessRead, shareAll, false), CFileException);
    EXPECT_THROW(GetFileSizeByName(temp / "missing"), CFileException);
}

TEST(MappedFile, OpenWaitsForAHolderThatSharesNothing)
{
    CTempFolder temp;
    temp.Write("held", "abc");
    CFileHandle holder(::open((temp / "held").c_str(), O_RDONLY | O_CLOEXEC));
    // The holder takes an exclusive flock and drops it after 300 ms. Open with shareNone must keep
    // trying until then instead of failing at once.
    ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0);
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.Close();
    });
    CMappedFile file;
    EXPECT_NO_THROW(file.Open(temp / "held", accessWrite, shareNone, false));
    release.join();
    EXPECT_EQ(file.GetSize(), 3u);

    CMappedFile reader;
    // While file still holds its share-nothing open, this reader fails once Open's attempts run
    // out.
    EXPECT_THROW(reader.Open(temp / "held", accessRead, shareAll, false), CFileException)
        << "given up after the last attempt";
}

TEST(MappedFile, SizesBeyond4GiB)
{
    CTempFolder temp;
    // The size is 5 GiB plus 3 bytes, beyond any 32-bit value, so CheckedUInt32 below must throw.
    const uint64_t size = (uint64_t{5} << 30) + 3;
    {
        CMappedFile file;
        file.Open(temp / "sparse", accessWrite, shareNone, true);
        file.SetLength(size);
        file.Seek(static_cast<int64_t>(size - 3), seekBegin);
        file.Write("end", 3);
    }
    EXPECT_EQ(GetFileSizeByName(temp / "sparse"), size);
    EXPECT_THROW(CheckedUInt32(GetFileSizeByName(temp / "sparse"), "文件大小"), CRunException);
    CMappedFile file;
    file.Open(temp / "sparse", accessRead, shareAll, false);
    file.Seek(-3, seekEnd);
    char tail[3];
    EXPECT_EQ(file.Read(tail, 3), 3);
    EXPECT_EQ(std::string(tail, 3), "end");
}

TEST(MappedFile, HandleClosesOnce)
{
    CFileHandle none;
    // Closing a handle that holds nothing returns false, as does a second Close. A moved-from
    // handle is no longer open.
    EXPECT_FALSE(none.Close());
    CFileHandle handle(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(handle.IsOpen());
    CFileHandle moved(std::move(handle));
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_TRUE(moved.Close());
    EXPECT_FALSE(moved.Close());
    EXPECT_GT(GetAllocationGranularity(), 0u);
}
