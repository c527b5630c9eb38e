/*
 * Checks CZipArchive on archives built in memory. It lists names in order with duplicates and
 * reads only the entries asked for by exact name. Data that is no zip or is damaged is refused
 * with fixed Chinese messages, and so is any entry whose real unpacked size passes the limits,
 * whatever size the directory claims.
 */
#include "foundation/Exception.h"
#include "foundation/ZipArchive.h"

#include "support/ZipFixtures.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::File;

TEST(ZipArchive, ReadsTheEntriesAskedForByTheirNames)
{
    const std::string zip = Testing::MakeZip({{"[Content_Types].xml", "<Types/>"},
                                              {"ppt/slides/slide1.xml", "第一张"},
                                              {"../outside.txt", "a name, never a path"},
                                              {"ppt/slides/slide1.xml", "the same name again"},
                                              {"empty", ""}});
    const CZipArchive archive(zip);
    // Names keeps the directory order and lists the duplicate entry twice.
    EXPECT_EQ(archive.Names(), (std::vector<std::string>{"[Content_Types].xml", "ppt/slides/slide1.xml",
                                                         "../outside.txt", "ppt/slides/slide1.xml", "empty"}));
    // Read returns only the names that exist, matched exactly. The upper-case name and "missing"
    // are left out, the duplicate yields its first entry's bytes, and ../outside.txt is only a
    // key.
    const std::map<std::string, std::string> read = archive.Read(
        {"ppt/slides/slide1.xml", "../outside.txt", "empty", "PPT/SLIDES/SLIDE1.XML", "missing"});
    EXPECT_EQ(read, (std::map<std::string, std::string>{
                        {"../outside.txt", "a name, never a path"}, {"empty", ""}, {"ppt/slides/slide1.xml", "第一张"}}));
    EXPECT_TRUE(archive.Read({}).empty());
}

TEST(ZipArchive, RefusesWhatIsNoZipArchiveOrIsDamaged)
{
    const std::string zip = Testing::MakeZip({{"a.xml", std::string(5000, 'a') + "<x/>"}, {"b.xml", "<b/>"}});
    std::string scrambled = zip;
    // The deflated data of a.xml, past its local header of 30 bytes and its name.
    for (size_t i = 40; i < 60; ++i)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", "", "文件不是可以读取的ZIP压缩文件！"},
        {"text", "这不是压缩文件", "文件不是可以读取的ZIP压缩文件！"},
        {"cut short", zip.substr(0, zip.size() - 10), "文件不是可以读取的ZIP压缩文件！"},
        {"data scrambled", scrambled, "压缩文件已损坏！"},
    };
    for (const Case& c : cases) {
        try {
            const CZipArchive archive(c.bytes);
            // The read is inside the try as well, so damage that shows only while unpacking is
            // caught too.
            archive.Read({"a.xml", "b.xml"});
            ADD_FAILURE() << c.name << " was read";
        } catch (const CRunException& e) {
            // What failed, in our words alone: the archive library's English is not shown.
            EXPECT_STREQ(e.what(), c.expected) << c.name;
        }
    }
}

TEST(ZipArchive, AnEntryOrAllEntriesBeyondTheLimitsAreNotUnpacked)
{
    // 40 MB of zeros deflate to some 40 kB: a zip bomb in small.
    const std::string zip = Testing::MakeZip({{"bomb.xml", std::string(40 << 20, '\0')}, {"small.xml", "<x/>"}});
    // 40 << 20 is 41,943,040 zero bytes; the archive must stay under 1 MiB for this to count as a
    // bomb.
    ASSERT_LT(zip.size(), 1u << 20);
    // Whether the directory gives the size or claims one well within the limit: the bytes count.
    const struct {
        const char* name;
        std::string bytes;
    } bombs[] = {{"the size given", zip}, {"a small size claimed", Testing::WithClaimedSize(zip, "bomb.xml", 100)}};
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const CZipArchive archive(bomb.bytes);
        // The small entry still reads normally from the archive that holds the bomb.
        EXPECT_EQ(archive.Read({"small.xml"}).at("small.xml"), "<x/>");
        try {
            archive.Read({"bomb.xml"});
            ADD_FAILURE() << "the bomb was unpacked";
        } catch (const CRunException& e) {
            EXPECT_STREQ(e.what(), "压缩文件中的 bomb.xml 解压后太大！");
        }
    }

    // Entries each within the limit, together beyond it; and more entries than allowed.
    const std::string three = Testing::MakeZip(
        {{"1.xml", std::string(600, '1')}, {"2.xml", std::string(600, '2')}, {"3.xml", "3"}});
    // Ten entries are allowed, and the archive counts unpacked bytes across Read calls: 1.xml's
    // 600 fit, 600 more for 2.xml pass 1000, yet 3.xml's single byte is still granted after that
    // refusal.
    const CZipArchive limited(three, UnpackLimits{10, 1000, 1000});
    EXPECT_EQ(limited.Read({"1.xml"}).size(), 1u);
    EXPECT_THROW(limited.Read({"2.xml"}), CRunException);
    EXPECT_EQ(limited.Read({"3.xml"}).at("3.xml"), "3");
    // With only two entries allowed, a three-entry archive is refused as soon as it is
    // constructed.
    EXPECT_THROW(CZipArchive(three, UnpackLimits{2, 1000, 1000}), CRunException);
}
