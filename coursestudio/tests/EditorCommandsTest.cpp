// The editor's font boxes and insert snippets: real family names, and paths and texts that
// cannot break the page.

#include "coursestudio/EditorCommands.h"

#include <gtest/gtest.h>

TEST(EditorCommandsTest, FontBoxesCarryRealFamilyNames)
{
    const auto& names = EditorFontNames();
    // Finds the family by the text shown in the box. "<missing>" makes an absent entry fail as a
    // plain mismatch.
    auto value = [&](const std::string& shown) {
        for (const auto& [text, family] : names)
            if (text == shown)
                return family;
        return std::string("<missing>");
    };
    EXPECT_EQ(names.front().first, "宋体");
    // Shown text and family can differ, as here; the Latin families below are stored exactly as
    // shown.
    EXPECT_EQ(value("楷体"), "楷体_GB2312");
    for (const char* family : {"Arial Black", "Bradley Hand ITC", "Brush Script MT", "Courier New", "Wide Latin"})
        EXPECT_EQ(value(family), family);
    EXPECT_EQ(EditorFontSizes()[kDefaultFontSize], (std::pair<std::string, std::string>{"三号", "5"}));
}

TEST(EditorCommandsTest, SnippetsEscapePathsAndTexts)
{
    // A quote or ">" in a path is escaped so it can end neither the attribute nor the tag.
    EXPECT_EQ(PictureSnippet("/home/t/a\"b>.gif"), "<img src =\"/home/t/a&quot;b&gt;.gif\">");
    EXPECT_EQ(VideoSnippet("/v/x\".wmv", true, false),
              "<embed src=\"/v/x&quot;.wmv\" width=\"320\" height=\"240\" autostart=\"true\" "
              "controls=\"ImageWindow\"></embed>");
    // No autostart with controls shown adds ControlPanel to the controls list.
    EXPECT_NE(VideoSnippet("v.wmv", false, true).find("autostart=\"false\" controls=\"ImageWindow,ControlPanel\""),
              std::string::npos);
    EXPECT_EQ(FileLinkSnippet("res/a.doc", "<b>.doc"), "<a id=\"innerfile\" href=\"res/a.doc\">&lt;b&gt;.doc</a>");
    // Empty text gives no snippet at all rather than an empty element; the help snippets below
    // behave the same way.
    EXPECT_EQ(MarqueeSnippet(""), "");
    EXPECT_EQ(MarqueeSnippet("走<马>"), "<marquee>走&lt;马&gt;</marquee>");
    EXPECT_EQ(PopupHelpSnippet("", "x"), "");
    EXPECT_NE(PopupHelpSnippet("说\"明", "选中").find("title=\"说&quot;明\""), std::string::npos);
    EXPECT_EQ(HelpPictureSnippet("/s/Help.gif", ""), "");
    EXPECT_EQ(TableSnippet(2, 3, "50%", "0", "0", "", "", "1"),
              "<table width=\"50%\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"\" bgcolor=\"\" border=\"1\">"
              "<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"
              "<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr></table>");
    // A width carrying a quote is escaped, so no script tag reaches the page.
    EXPECT_EQ(TableSnippet(1, 1, "1\"><script>", "0", "0", "", "", "1").find("<script>"), std::string::npos);
}

TEST(EditorCommandsTest, InSiteLinksKeepLetterCase)
{
    // A file URL under the resource folder becomes relative to it, keeping letter case and the
    // fragment. An address outside that folder comes back unchanged.
    EXPECT_EQ(InSiteLinkTarget("file:///c/Data/Courseware/NodeResource/N7/Content.htm#Top",
                               "/c/Data/Courseware/NodeResource/"),
              "../N7/Content.htm#Top");
    EXPECT_EQ(InSiteLinkTarget("http://site/A.htm", "/c/NodeResource/"), "http://site/A.htm");
    EXPECT_NE(InSiteLinkSnippet("../N7/Content.htm", "第七节").find("href=\"../N7/Content.htm\""), std::string::npos);
}
