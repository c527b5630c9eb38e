// Addresses of the site window turned into files of the composed site's folder, and nothing else.
#include "support/ComposeCourse.h"

#include "sitecomposer/SiteFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class SiteFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(temp / "site" / "Index.htm", "<html></html>");
        WriteBytes(temp / "site" / "Content" / "N8" / "讲 义.htm", "x");
        WriteBytes(temp / "site" / "Content" / "Leftmenu.htm", "x");
        WriteBytes(temp / "secret.txt", "outside");
        WriteBytes(temp / "site" / ".ssh" / "id_rsa", "key");
        WriteBytes(temp / "site" / "Content" / ".Leftmenu.htm.tmp1.2.abcdef01", "half");
        // A link inside the site that leads out of it; the second test expects its address to be
        // refused.
        fs::create_symlink(temp / "secret.txt", temp / "site" / "link.txt");
        // A link that stays inside the site; the first test expects it to resolve to Index.htm's
        // real path.
        fs::create_symlink(temp / "site" / "Index.htm", temp / "site" / "inner.htm");
    }

    CTempFolder temp;
    // Declared after temp so that temp already exists when its folder is used here; "site1" is the
    // host part that every kcsite address below must carry.
    CSiteFolder site{temp / "site", "site1"};
};

TEST_F(SiteFolderTest, AddressesOfTheSiteResolveToItsFiles)
{
    // The name's UTF-8 bytes are percent-encoded and the space becomes %20, while the slashes stay
    // as they are.
    EXPECT_EQ(site.UrlOf("Content/N8/讲 义.htm"), "kcsite://site1/Content/N8/%E8%AE%B2%20%E4%B9%89.htm");
    const struct {
        std::string url;
        fs::path file;
    } cases[] = {
        {site.UrlOf("Index.htm"), "Index.htm"},
        {site.UrlOf("Content/N8/讲 义.htm"), "Content/N8/讲 义.htm"},
        {"KCSITE://site1/Content/./Leftmenu.htm?x=1#top", "Content/Leftmenu.htm"},
        // Links written on Windows may differ in case.
        {"kcsite://site1/content/LEFTMENU.HTM", "Content/Leftmenu.htm"},
        {"kcsite://site1/inner.htm", "Index.htm"},
    };
    for (const auto& c : cases) {
        fs::path file;
        std::string error;
        EXPECT_TRUE(site.Resolve(c.url, file, error)) << c.url << ": " << error;
        // The expected path is canonical, so links are followed and case is taken from the disk,
        // as in the LEFTMENU.HTM case.
        EXPECT_EQ(file, fs::canonical(temp / "site" / c.file)) << c.url;
    }
}

TEST_F(SiteFolderTest, NothingOutsideTheFolderIsServed)
{
    // The refused addresses cover dot-dot steps (plain, encoded or with backslashes), absolute
    // paths, a link leading out, dot-named entries, a NUL byte, a broken escape, a folder, a
    // missing file, another site and other schemes.
    for (const std::string url : {
             "kcsite://site1/../secret.txt",
             "kcsite://site1/Content/%2E%2E/%2E%2E/secret.txt",
             "kcsite://site1/Content/..%5C..%5Csecret.txt",
             "kcsite://site1//etc/passwd",
             "kcsite://site1/%2Fetc%2Fpasswd",
             "kcsite://site1/link.txt",
             "kcsite://site1/.ssh/id_rsa",
             "kcsite://site1/Content/.Leftmenu.htm.tmp1.2.abcdef01",
             "kcsite://site1/Index.htm%00.png",
             "kcsite://site1/Index%2",
             "kcsite://site1/",
             "kcsite://site1/Content",
             "kcsite://site1/missing.htm",
             "kcsite://site2/Index.htm",
             "file:///etc/passwd",
             "http://site1/Index.htm",
         }) {
        fs::path file;
        std::string error;
        EXPECT_FALSE(site.Resolve(url, file, error)) << url << " gave " << file;
        // A refusal must explain itself and leave file empty, so a caller never gets a partly
        // resolved path.
        EXPECT_FALSE(error.empty()) << url;
        EXPECT_TRUE(file.empty()) << url;
    }
}

TEST(SiteFolderMimeTest, TypesByExtension)
{
    // The extension is matched without regard to case, and an unknown one falls back to
    // application/octet-stream.
    EXPECT_EQ(CSiteFolder::MimeTypeOf("a/Index.HTM"), "text/html");
    EXPECT_EQ(CSiteFolder::MimeTypeOf("SiteTree.js"), "text/javascript");
    EXPECT_EQ(CSiteFolder::MimeTypeOf("Site.css"), "text/css");
    EXPECT_EQ(CSiteFolder::MimeTypeOf("iDefault.gif"), "image/gif");
    EXPECT_EQ(CSiteFolder::MimeTypeOf("data.bin"), "application/octet-stream");
}

}  // namespace
