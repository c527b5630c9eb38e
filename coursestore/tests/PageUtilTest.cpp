/*
 * Tests of PageUtil's helpers, each standing alone: sorting file extensions and link text into
 * allowed kinds, telling local links and slide HTML folders apart, turning absolute file paths or
 * URLs into links relative to a base folder, and writing a slide show's frame page from a
 * template. Tests that touch the disk work in a CTempFolder of their own, so none depends on
 * another's files.
 */
#include "coursestore/PageUtil.h"
#include "support/TempCourse.h"
#include "foundation/UrlEncoding.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

// The expectations accept ".m", ".r", ".a" and the empty string while refusing ".doc", ".pdf" and
// ".xls", so a short extension counts as a browser type when it occurs inside the list the check
// searches; the upper-case ".HTM" shows case is ignored.
TEST(PageUtil, BrowserFileTypeIsASubstringTest)
{
    const struct {
        const char* ext;
        bool browser;
    } cases[] = {{".jpg", true}, {".HTM", true}, {".rmvb", true}, {".m", true},    {".r", true},
                 {".a", true},   {"", true},     {".doc", false}, {".pdf", false}, {".xls", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsBrowserFileType(c.ext), c.browser) << c.ext;
}

// A scheme is refused in any letter case, after a leading space, or with a TAB inside it. "a/b:c"
// and "a?b:c" have their colon only after a slash or question mark, so LinkScheme finds no scheme
// in them and they pass, as text with no colon does.
TEST(PageUtil, OutsideLinksAreWebOrMailAddressesOrHaveNoScheme)
{
    const struct {
        const char* link;
        bool allowed;
    } cases[] = {{"http://a.cn", true},
                 {"HTTPS://a.cn/x?b=c:d", true},
                 {"ftp://a.cn", true},
                 {"MailTo:t@a.cn", true},
                 {"www.a.cn", true},
                 {"a/b:c", true},
                 {"a?b:c", true},
                 {"", true},
                 {"javascript:alert(1)", false},
                 {" JavaScript:alert(1)", false},
                 {"java\tscript:x", false},
                 {"data:text/html,x", false},
                 {"file:///etc/passwd", false},
                 {"vbscript:x", false},
                 {"news:a", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedOutsideLink(c.link), c.allowed) << c.link;
    // LinkScheme gives the scheme in lower case, and an empty string when the colon comes after a
    // path separator.
    EXPECT_EQ(LinkScheme("HTTP://a"), "http");
    EXPECT_EQ(LinkScheme("a/b:c"), "");
}

// Only the extension decides, in any case; "htm" with no dot has no extension and is refused.
TEST(PageUtil, HtmlFileByExtensionInAnyCase)
{
    EXPECT_TRUE(IsHtmlFile("/a/b.HTM"));
    EXPECT_TRUE(IsHtmlFile("b.html"));
    EXPECT_FALSE(IsHtmlFile("b.htmx"));
    EXPECT_FALSE(IsHtmlFile("htm"));
}

// A folder counts as slides only when it holds both fullscreen.htm and pres.xml; a folder that
// does not exist is refused rather than failing.
TEST(PageUtil, SlideFolderNeedsBothParts)
{
    CTempFolder temp;
    const fs::path folder = temp / "deck.files";
    fs::create_directories(folder);
    WriteBytes(folder / "fullscreen.htm", "x");
    EXPECT_FALSE(IsSlideHtmlFolder(folder));
    WriteBytes(folder / "pres.xml", "x");
    EXPECT_TRUE(IsSlideHtmlFolder(folder));
    EXPECT_FALSE(IsSlideHtmlFolder(temp / "missing"));
}

// A plain path counts only if the file exists, while a file URL in any case counts even when its
// target is missing.
TEST(PageUtil, LocalLinks)
{
    CTempFolder temp;
    WriteBytes(temp / "a.htm", "x");
    EXPECT_TRUE(IsLocalFileLink((temp / "a.htm").string()));
    EXPECT_TRUE(IsLocalFileLink("FILE:///nowhere/x.htm"));
    EXPECT_FALSE(IsLocalFileLink("http://example.com/"));
    EXPECT_FALSE(IsLocalFileLink((temp / "b.htm").string()));
}

// The base is given both without and with a closing separator. A file URL under the base keeps its
// anchor; a file outside the base shrinks to its anchor alone; a web address comes back unchanged,
// letter case included.
TEST(PageUtil, RelativeLinkKeepsItsAnchorAndCase)
{
    CTempFolder temp;
    const fs::path base = temp / "NodeResource";
    fs::create_directories(base / "N5");
    WriteBytes(base / "N5" / "Content.htm", "x");
    EXPECT_EQ(MakeRelativeLink(PathToFileUrl((base / "N5/Content.htm").string()) + "#top", base), "N5/Content.htm#top");
    EXPECT_EQ(MakeRelativeLink((base / "N5/Content.htm").string(), base.string() + "/"), "N5/Content.htm");
    EXPECT_EQ(MakeRelativeLink("file:///elsewhere/x.htm#a", base), "#a");
    EXPECT_EQ(MakeRelativeLink("http://Example.com/X", base), "http://Example.com/X");
}

// Uses the frame template shipped in the program folder; both placeholders become "../" plus the
// page's base name, the CRLF line ends are kept, and no "%PPTName%" is left anywhere.
TEST(PageUtil, FramePageIsPlacedAndPointedAtThePage)
{
    CTempFolder temp;
    const fs::path resources = temp / "202601011200.files";
    fs::create_directories(resources);
    const fs::path templates = fs::path(SUITE_PROGRAM_DIR) / "SysData/OfficeTemplate";
    ASSERT_TRUE(FixSlideFramePage(resources, "202601011200", templates));
    const std::string page = ReadBytes(resources / "tamroframe.htm");
    EXPECT_NE(page.find("<link id=Main-File rel=Main-File href=\"../202601011200.htm\">\r\n"), std::string::npos);
    EXPECT_NE(page.find("var g_FrameFile =\"../202601011200.htm\";\r\n"), std::string::npos);
    EXPECT_EQ(page.find("%PPTName%"), std::string::npos);
}

// Without a template folder the call returns false and writes no frame page.
TEST(PageUtil, FramePageWithoutTheTemplateFails)
{
    CTempFolder temp;
    fs::create_directories(temp / "x.files");
    EXPECT_FALSE(FixSlideFramePage(temp / "x.files", "x", temp / "no-templates"));
    EXPECT_FALSE(fs::exists(temp / "x.files" / "tamroframe.htm"));
}
