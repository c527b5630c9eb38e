/*
 * Checks two link resolvers against fixed expectations. The table test passes each page path and
 * link to ResolveLinkPath and compares the returned string, with an empty expected result for
 * links starting with a scheme such as HTTP:, mailto: or Wais:. The second test expects
 * ResolveLinkInside to return a path below the base folder, and to throw CRunException for a link
 * that climbs out, is empty or is a URL.
 */
#include "sitecomposer/ResolveLinkPath.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* page;
    const char* link;
    const char* result;
};

// Example: from D:\Site\Content\a.htm, "../Images/x.gif" climbs from Content to D:\Site and gives
// D:\Site\Images\x.gif. A leading "/" or a drive such as "C:" in the link stays below the page's
// folder.
const Case kCases[] = {
    {"D:\\Site\\Content\\a.htm", "../Images/x.gif", "D:\\Site\\Images\\x.gif"},
    {"D:\\Site\\Content\\a.htm", "./b.htm", "D:\\Site\\Content\\b.htm"},
    {"D:\\Site\\Content\\a.htm", "/b.htm", "D:\\Site\\Content\\b.htm"},
    {"D:\\Site\\Content\\a.htm", "HTTP://example.com/x", ""},
    {"D:\\Site\\Content\\a.htm", "mailto:t@example.com", ""},
    {"D:\\Site\\Content\\a.htm", "Wais:x", ""},
    {"D:\\Site\\Content\\a.htm", "", "D:\\Site\\Content\\"},
    {"D:\\Site\\Content\\", "b.htm", "D:\\Site\\Content\\b.htm"},
    {"a.htm", "..\\..\\b.htm", "\\b.htm"},
    {"D:\\Site\\Content\\a.htm", "C:\\x.htm", "D:\\Site\\Content\\C:\\x.htm"},
    {"D:\\Site\\Content\\a.htm", "N5\\课件 一.doc", "D:\\Site\\Content\\N5\\课件 一.doc"},
    {"D:\\Site\\Content\\a.htm", ".", "D:\\Site\\Content\\"},
};

TEST(ResolveLinkPathTest, Table)
{
    for (const Case& c : kCases)
        EXPECT_EQ(ResolveLinkPath(c.page, c.link), c.result) << c.page << " + " << c.link;
}

TEST(ResolveLinkPathTest, InsideBaseResolvesAndRefusesClimbingOut)
{
    const std::filesystem::path base = "/site/Content";
    EXPECT_EQ(ResolveLinkInside(base, base / "test.txt", "N5\\Lecture"),
              std::filesystem::path("/site/Content/N5/Lecture"));
    // "N5\\..\\..\\x" first enters N5, then climbs two folders and so ends above the base, which
    // is refused.
    for (const char* link : {"..\\..\\etc", "../x", "N5\\..\\..\\x", "", "http://example.com/"})
        EXPECT_THROW(ResolveLinkInside(base, base / "test.txt", link), Tamrovel::CRunException) << link;
}

}  // namespace
