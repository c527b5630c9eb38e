// Pages beyond the bound of pages and files with holes: a page too large is refused by its name and
// size and never read whole, and no copy fills a file's holes, so a sparse page of 2 GB (a few
// kilobytes on the disk) costs neither memory nor disk.
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PageBound.h"
#include "foundation/PageText.h"

#include "support/PeakMemory.h"
#include "support/Sanitizers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tamrovel;
using Testing::CTempFolder;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kTwoGigabytes = std::uint64_t{2} << 30;
// Far above what reading these files within the bound takes, far below what reading one whole does.
constexpr std::uint64_t kMemoryBound = std::uint64_t{256} << 20;

// The bytes of the file at the offsets, to compare a copy with its source without reading either whole.
std::string BytesAt(const fs::path& file, std::uint64_t offset, size_t count)
{
    std::string bytes(count, '\0');
    const int fd = ::open(file.c_str(), O_RDONLY);
    const ssize_t n = ::pread(fd, bytes.data(), count, static_cast<off_t>(offset));
    ::close(fd);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return bytes;
}

}  // namespace

TEST(PageBound, SizesReadAsATeacherReadsThem)
{
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 字节"},       {1023, "1023 字节"},       {1024, "1.0 KB"}, {618496, "604 KB"}, {kMaxPageBytes, "32 MB"},
        {3 << 19, "1.5 MB"}, {kTwoGigabytes, "2.0 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;
}

TEST(PageBound, APageBeyondTheBoundIsRefusedByNameAndSizeAndNeverReadWhole)
{
    CTempFolder temp;
    const fs::path small = temp.Write("N4/Content.htm", "<p>一页</p>");
    const fs::path large = temp / "N5" / "Content.htm";
    Testing::MakeSparsePage(large, kTwoGigabytes);
    const fs::path justAtTheBound = temp / "N6" / "notes.txt";
    Testing::MakeSparsePage(justAtTheBound, kMaxPageBytes);

    EXPECT_EQ(File::ReadPageIfAny(small), "<p>一页</p>");
    EXPECT_EQ(File::ReadPageIfAny(temp / "none.htm"), std::nullopt);
    EXPECT_EQ(File::ReadPageIfAny(temp / "N4"), std::nullopt);
    EXPECT_EQ(File::ReadPageIfAny(justAtTheBound)->size(), kMaxPageBytes);
    EXPECT_EQ(OversizedPage(justAtTheBound), std::nullopt);
    EXPECT_EQ(OversizedPage(large), kTwoGigabytes);

    ASSERT_TRUE(Testing::ResetPeakResident());
    try {
        File::ReadPageIfAny(large);
        ADD_FAILURE() << "a page of 2 GB was read";
    } catch (const CPageTooLargeException& e) {
        EXPECT_EQ(e.Message(), "网页 " + large.string() + " 有 2.0 GB，超过了上限 32 MB。");
        EXPECT_EQ(e.Bytes(), kTwoGigabytes);
    }
    if (!Testing::kAddressSanitizer) {
        EXPECT_LT(Testing::PeakResidentBytes(), kMemoryBound);
    }
    EXPECT_EQ(PageTooLargeText(temp / "a.txt", kTwoGigabytes).rfind("文本文件 ", 0), 0u);

    // A pipe where a page should be fails at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo((temp / "pipe.htm").c_str(), 0600), 0);
    EXPECT_THROW(File::ReadPageIfAny(temp / "pipe.htm"), File::CFileException);
}

// Every copy keeps a file's holes: the plain copy, the copy through a temporary over an existing
// file, and the copy that marks pages, which copies a page beyond the bound as it is, unmarked,
// while a page beside it still gets its mark.
TEST(PageBound, CopiesKeepTheHolesOfAFileAndNeverHoldALargePage)
{
    CTempFolder temp;
    const fs::path page = temp / "src" / "Content.htm";
    Testing::MakeSparsePage(page, kTwoGigabytes);
    // Some data after the hole, which the copy must carry to its place.
    {
        const int fd = ::open(page.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, "end", 3, kTwoGigabytes - 3), 3);
        ::close(fd);
    }
    temp.Write("src/small.htm", "<p>小页面</p>");
    const std::uint64_t source = Testing::DiskBytes(page);
    ASSERT_LT(source, std::uint64_t{1} << 20) << "the file system here makes no sparse files";

    ASSERT_TRUE(Testing::ResetPeakResident());
    File::CopyOneFile(page, temp / "one.htm", false);
    temp.Write("over.htm", "old");
    File::CopyOneFile(page, temp / "over.htm", true);
    File::CopyFolder(File::CListedFolder(temp / "src"), temp / "marked", false, nullptr, &File::Utf8MarkPrefix());
    EXPECT_EQ(File::MarkUtf8Text(temp / "one.htm"), 0u);
    if (!Testing::kAddressSanitizer) {
        EXPECT_LT(Testing::PeakResidentBytes(), kMemoryBound);
    }

    for (const char* copy : {"one.htm", "over.htm", "marked/Content.htm"}) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(fs::file_size(temp / copy), kTwoGigabytes);
        EXPECT_LE(Testing::DiskBytes(temp / copy), source + (std::uint64_t{1} << 20));
        EXPECT_EQ(BytesAt(temp / copy, 0, 6), "<html>");
        EXPECT_EQ(BytesAt(temp / copy, std::uint64_t{1} << 30, 4), std::string(4, '\0'));
        EXPECT_EQ(BytesAt(temp / copy, kTwoGigabytes - 3, 3), "end");
    }
    EXPECT_EQ(temp.Read("marked/small.htm"), std::string(kUtf8Mark) + "<p>小页面</p>");
}

// A copy tells its prefix of each file it wrote through it, by its path below the copied folder and
// with the bytes the copy holds, so that a caller needs no second reading; a page beyond the bound,
// copied as it is, is not told.
TEST(PageBound, ACopyTellsItsPrefixOfEachFileItWroteThroughIt)
{
    class CRecordedPrefix : public File::CCopyPrefix {
    public:
        bool Takes(std::string_view name) const override { return File::Utf8MarkPrefix().Takes(name); }
        std::string_view Prefix(std::string_view name, std::string_view bytes) const override
        {
            return File::Utf8MarkPrefix().Prefix(name, bytes);
        }
        void Written(std::string_view relative, std::string_view prefix, std::string_view bytes) const override
        {
            written[std::string(relative)] = std::string(prefix) + std::string(bytes);
        }
        mutable std::map<std::string, std::string> written;
    };
    CTempFolder temp;
    temp.Write("src/Content.htm", "<p>页面</p>");
    temp.Write("src/res/Content.htm", "<p>ascii</p>");
    temp.Write("src/res/deep/notes.txt", "笔记");
    temp.Write("src/res/picture.bin", "bytes");
    Testing::MakeSparsePage(temp / "src" / "big.htm", kTwoGigabytes);

    const CRecordedPrefix prefix;
    File::CopyFolderIntoNew(File::CListedFolder(temp / "src"), temp / "copy", false, nullptr, &prefix);
    EXPECT_EQ(prefix.written, (std::map<std::string, std::string>{
                                  {"Content.htm", std::string(kUtf8Mark) + "<p>页面</p>"},
                                  {"res/Content.htm", "<p>ascii</p>"},
                                  {"res/deep/notes.txt", std::string(kUtf8Mark) + "笔记"},
                              }));
    for (const auto& [relative, bytes] : prefix.written)
        EXPECT_EQ(temp.Read(fs::path("copy") / relative), bytes) << relative;
}
