/*
 * Tests CSiteTemplates, which treats the subfolders of a library folder as site templates. It
 * lists template and page names from the disk, forms the path of each part of a template from the
 * library path alone, and reads a template's tree background colour from its colour file as an
 * HTML colour. Both the fixture library and the templates shipped with the installation are
 * checked. The shipped ones are checked for every expected part and for a look that differs from
 * one template to the next.
 */
#include "coursestore/SiteTemplates.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

fs::path FixtureTemplates()
{
    // SUITE_SOURCE_DIR is set by the build to the source tree, so the fixture is found wherever
    // the tests run.
    return fs::path(SUITE_SOURCE_DIR) / "coursestore/tests/fixtures/Templates";
}

}  // namespace

TEST(SiteTemplates, NamesAreFolderTitlesInNameOrder)
{
    // The vector starts non-empty to show that GetTemplateNames appends rather than clears it, and
    // the trailing slash must not change the names. The expected order follows code points: the
    // ASCII name comes first, then 绿 (U+7EFF) before 蓝 (U+84DD).
    std::vector<std::string> names{"kept"};
    CSiteTemplates(FixtureTemplates().string() + "/").GetTemplateNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "Dot", "绿地", "蓝天"}));
}

TEST(SiteTemplates, PageNamesAreHtmPagesOnly)
{
    std::vector<std::string> pages;
    CSiteTemplates(FixtureTemplates()).GetPageNames("蓝天", pages);
    // Only files ending in .htm count, and they are named without the extension; anything else in
    // the page folder is left out.
    EXPECT_EQ(pages, (std::vector<std::string>{"课程介绍", "通用页面"}));
}

TEST(SiteTemplates, PathGettersDoNotLookAtTheDisk)
{
    // The library folder does not exist, so every getter below must only join path parts.
    const CSiteTemplates templates("/lib/Templates");
    EXPECT_EQ(templates.GetTemplateFolder("t"), fs::path("/lib/Templates/t"));
    EXPECT_EQ(templates.GetIconPath("t"), fs::path("/lib/Templates/t/icon.bmp"));
    EXPECT_EQ(templates.GetPreviewPath("t"), fs::path("/lib/Templates/t/Preview.jpg"));
    // Only GetPageFolder ends in a separator, and std::filesystem::path equality tells the two
    // forms apart. GetPagePath adds .htm after the page name.
    EXPECT_EQ(templates.GetPageFolder("t"), fs::path("/lib/Templates/t/eht/htm/"));
    EXPECT_EQ(templates.GetPagePreviewPath("t", "p"), fs::path("/lib/Templates/t/PreviewImgs/p.jpg"));
    EXPECT_EQ(templates.GetPagePath("t", "p"), fs::path("/lib/Templates/t/eht/htm/p.htm"));
    EXPECT_EQ(templates.GetGeneralPagePath("t"), fs::path("/lib/Templates/t/eht/htm/通用页面.htm"));
    EXPECT_EQ(templates.GetSkinFolder("t"), fs::path("/lib/Templates/t/Skin"));
    EXPECT_EQ(templates.GetVideoFolder("t"), fs::path("/lib/Templates/t/Video"));
    EXPECT_EQ(templates.GetTempLibFolder("t"), fs::path("/lib/Templates/t/TempLib"));
}

TEST(SiteTemplates, EmptyLibraryListsNothing)
{
    CTempFolder temp;
    std::vector<std::string> names;
    // Neither an empty library nor a missing one throws, and both add nothing to the list.
    CSiteTemplates(temp.Path()).GetTemplateNames(names);
    CSiteTemplates(temp / "missing").GetTemplateNames(names);
    EXPECT_TRUE(names.empty());
}

TEST(SiteTemplates, TreeColourFromTheColourFile)
{
    const CSiteTemplates templates(FixtureTemplates());
    // The colour file holds #RRGGBB and the result swaps the pairs, so 0x0000FF is what #FF0000
    // gives.
    EXPECT_EQ(templates.GetTreeBackColor("蓝天"), 0x0000FFu);
    // "#00ff00" followed by an empty line reads as eight characters.
    EXPECT_EQ(templates.GetTreeBackColor("绿地"), CSiteTemplates::White);
    EXPECT_EQ(templates.GetTreeBackColor("Dot.Name"), CSiteTemplates::White);
}

TEST(SiteTemplates, ColourTexts)
{
    const struct {
        const char* text;
        std::uint32_t colour;
    } cases[] = {
        {"#FF0000", 0x0000FF},  {"#00ff00", 0x00FF00}, {"#0000FF", 0xFF0000},
        {"#123456", 0x563412},  {"FF0000", 0xFFFFFF},  {"#F00", 0xFFFFFF},
        {"#FF00000", 0xFFFFFF}, {"#G10000", 0x000001}, {"", 0xFFFFFF},
    };
    // Per these cases, a text counts only as "#" plus exactly six characters; anything else gives
    // 0xFFFFFF. The pairs come out reversed, so #123456 becomes 0x563412. A digit that is not hex
    // counts as zero, so "G1" reads as 0x01.
    for (const auto& c : cases)
        EXPECT_EQ(CSiteTemplates::ParseHtmlColor(c.text), c.colour) << c.text;
}

// The installation's templates: more than one, so that a course can change its look, each with
// every part the template layout names and colours of its own.
TEST(SiteTemplates, TheShippedTemplatesAreCompleteAndDiffer)
{
    const fs::path root = fs::path(SUITE_SOURCE_DIR) / "sysdata/SysData/Templates";
    const CSiteTemplates templates(root);
    std::vector<std::string> names;
    templates.GetTemplateNames(names);
    // At least two templates must ship, so that a course has a look to switch to.
    ASSERT_GE(names.size(), 2u);
    std::set<std::string> styles;
    std::set<std::uint32_t> treeColours;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Each template's icon, preview image and general page must exist as regular files.
        for (const fs::path& part : {fs::path(templates.GetIconPath(name)), fs::path(templates.GetPreviewPath(name)),
                                     fs::path(templates.GetGeneralPagePath(name))})
            EXPECT_TRUE(fs::is_regular_file(part)) << part;
        const fs::path folder = templates.GetTemplateFolder(name);
        for (const char* part : {"背景色.txt", "InitialNodes.txt", "Skin/Index.htm", "Skin/Content/Leftmenu.htm",
                                 "Skin/Css/Site.css", "Skin/Css/Public.css", "Skin/Js/SiteTree.js", "TempLib/FileInfo.htm",
                                 "TempLib/ChildrenList.htm", "Video/index.htm", "eht/Css/Page.css"})
            EXPECT_TRUE(fs::is_regular_file(folder / part)) << part;
        std::vector<std::string> pages;
        templates.GetPageNames(name, pages);
        // Every page a template offers must have a preview image under that page's name.
        for (const std::string& page : pages)
            EXPECT_TRUE(fs::is_regular_file(templates.GetPagePreviewPath(name, page))) << page;
        const std::uint32_t colour = templates.GetTreeBackColor(name);
        // 0xFFFFFF is the colour the fixture cases give when a colour cannot be read. A shipped
        // template must therefore set a real colour of its own.
        EXPECT_NE(colour, 0xFFFFFFu);
        treeColours.insert(colour);
        std::ifstream css(folder / "Skin/Css/Site.css", std::ios::binary);
        // The whole of Site.css is read as bytes, so two templates with identical stylesheets fall
        // into one set entry.
        styles.insert(std::string(std::istreambuf_iterator<char>(css), {}));
    }
    // The set sizes equal the template count only when no two templates share a tree colour or a
    // stylesheet.
    EXPECT_EQ(treeColours.size(), names.size());
    EXPECT_EQ(styles.size(), names.size());
}
