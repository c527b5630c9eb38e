/*
 * Tests the helpers behind document commands and the pane's notice pages, all without a window or
 * engine. It covers colour numbers turned into CSS colours, command names mapped to plans, command
 * values turned into text, address prefixes rewritten, a no-scripts policy tag placed into a page,
 * and the notices for a page not shown and a failed load. Each test feeds fixed inputs and
 * compares the returned strings exactly or looks for substrings in them.
 */
#include "htmlpane/DocumentCommands.h"
#include "htmlpane/WebBrowser2.h"

#include <gtest/gtest.h>

using namespace Tamrovel::Control::MFC;
using Plan = DocumentCommandPlan;

TEST(DocumentCommands, ColoursGivenAsNumbersAreBlueGreenRed)
{
    // The number's low byte is red. 0x0000FF gives #ff0000, and 0x123456 reads as blue 12, green
    // 34 and red 56, which gives #563412.
    EXPECT_EQ(BgrToCssColour(0x0000FF), "#ff0000");
    EXPECT_EQ(BgrToCssColour(0xFF0000), "#0000ff");
    EXPECT_EQ(BgrToCssColour(0x123456), "#563412");
    EXPECT_EQ(BgrToCssColour(0), "#000000");
}

TEST(DocumentCommands, PlansFollowTheCommandName)
{
    struct Case {
        const char* name;
        CommandValue value;
        Plan::Kind kind;
        const char* planName;
        const char* planValue;
        const char* html;
    };
    // Each row gives a command name and value, then the plan expected: its kind, the name passed
    // on, the value as text and any HTML to insert. The rows show that the name's case does not
    // decide the match, that BackColor comes out as backColor while ForeColor keeps its spelling,
    // that a numeric colour becomes CSS text, and that an id with a quote is escaped in the
    // inserted field.
    const Case cases[] = {
        {"bold", {}, Plan::pageCommand, "bold", "", ""},
        {"ForeColor", 0x00FF00L, Plan::pageCommand, "ForeColor", "#00ff00", ""},
        {"BackColor", 0x0000FFL, Plan::pageCommand, "backColor", "#ff0000", ""},
        {"ForeColor", std::string("#123456"), Plan::pageCommand, "ForeColor", "#123456", ""},
        {"fontsize", std::string("5"), Plan::pageCommand, "fontsize", "5", ""},
        {"Cut", {}, Plan::editingCommand, "cut", "", ""},
        {"PASTE", {}, Plan::editingCommand, "paste", "", ""},
        {"UnSelect", {}, Plan::unselect, "", "", ""},
        {"CreateLink", std::string("http://a/"), Plan::createLink, "createLink", "http://a/", ""},
        {"InsertInputText", {}, Plan::insertHtml, "", "", "<input type=\"text\">"},
        {"InsertInputRadio", std::string("r\"1"), Plan::insertHtml, "", "r\"1", "<input type=\"radio\" id=\"r&quot;1\">"},
        {"InsertInputCheckbox", {}, Plan::insertHtml, "", "", "<input type=\"checkbox\">"},
        {"InsertTextArea", {}, Plan::insertHtml, "", "", "<textarea></textarea>"},
        {"InsertButton", std::string("b"), Plan::insertHtml, "", "b", "<button id=\"b\"></button>"},
        {"", {}, Plan::unknownCommand, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name gets unknownCommand, with every text field empty.
        const Plan plan = PlanDocumentCommand(c.name, c.value);
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.name, c.planName);
        EXPECT_EQ(plan.value, c.planValue);
        EXPECT_EQ(plan.html, c.html);
    }
}

TEST(DocumentCommands, ValuesBecomeText)
{
    // An empty value gives empty text, a number its signed decimal form, and a flag the word true.
    EXPECT_EQ(CommandValueText(CommandValue{}), "");
    EXPECT_EQ(CommandValueText(CommandValue{-12L}), "-12");
    EXPECT_EQ(CommandValueText(CommandValue{true}), "true");
    EXPECT_EQ(CommandValueText(CommandValue{std::string("x")}), "x");
}

TEST(DocumentCommands, PrefixRewriteIgnoresCaseAndWritesSlashes)
{
    struct Case {
        const char* address;
        const char* oldPrefix;
        const char* newPrefix;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"file:///C:/A/b/c.swf", "file:///C:/a", "res", std::string("res/b/c.swf")},
        {"file:///tmp/Course/x.swf", "FILE:///TMP/course/", "res\\", std::string("res/x.swf")},
        {"http://host/a.swf", "file:///", "res/", std::nullopt},
        {"file:///C", "file:///C:/a", "res", std::nullopt},
        {"a\\b.swf", "", "res/", std::string("res/a/b.swf")},
        {"file:///课程/媒体.swf", "file:///课程/", "res/", std::string("res/媒体.swf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(RewriteAddressPrefix(c.address, c.oldPrefix, c.newPrefix), c.expected);
    }
}

TEST(ScriptsBlocked, ThePolicyGoesFirstIntoTheHead)
{
    const std::string policy = std::string(
                                   "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\" id=\"") +
                               kNoScriptsPolicyId + "\">";
    struct Case {
        const char* page;
        std::string expected;
    };
    // The tag goes right after the opening head tag, whatever its case or attributes. Without a
    // head it goes after the html tag, since a header element is not taken for head, or else after
    // the doctype. Otherwise it goes at the very start, also for an empty page.
    const Case cases[] = {
        {"<html><head><script>x()</script></head></html>", "<html><head>" + policy + "<script>x()</script></head></html>"},
        {"<HTML><HEAD lang=\"zh\"><title>t</title>", "<HTML><HEAD lang=\"zh\">" + policy + "<title>t</title>"},
        {"<html><body><header>h</header></body>", "<html>" + policy + "<body><header>h</header></body>"},
        {"<!DOCTYPE html><p>x</p>", "<!DOCTYPE html>" + policy + "<p>x</p>"},
        {"text only", policy + "text only"},
        {"", policy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(WithScriptsBlocked(c.page), c.expected);
    }
}

TEST(PageNotShownNotice, SaysWhyEscaped)
{
    // The message must appear escaped, inside a paragraph styled to break anywhere so that a long
    // path wraps. No raw <b> may remain.
    const std::string notice = PageNotShownNotice("路径 ..\\同事<b>&家\\a.htm 不在课程文件夹之内");
    EXPECT_NE(notice.find("<p style=\"overflow-wrap: anywhere\">路径 ..\\同事&lt;b&gt;&amp;家\\a.htm 不在课程文件夹之内，"
                          "这里不显示它。</p>"),
              std::string::npos)
        << notice;
    EXPECT_EQ(notice.find("<b>"), std::string::npos) << notice;
    EXPECT_NE(notice.find("<h3>无法显示网页</h3>"), std::string::npos);
}

TEST(LoadErrorNotice, NamesTheAddressReadablyAndEscaped)
{
    // A file address is shown as its percent-decoded path, and the decoded text is then
    // HTML-escaped, so %3Cb%3E ends as &lt;b&gt;.
    const std::string file = LoadErrorNotice("file:///home/t/%E8%AF%BE%20%3Cb%3E/ppt.htm");
    EXPECT_NE(file.find("无法显示网页"), std::string::npos);
    EXPECT_NE(file.find("/home/t/课 &lt;b&gt;/ppt.htm"), std::string::npos) << file;
    EXPECT_EQ(file.find("<b>"), std::string::npos) << file;
    // A web address is decoded too but keeps its scheme, and the ampersand and quotes in its query
    // are escaped.
    const std::string web = LoadErrorNotice("http://h/a%20b.htm?x=1&y=\"2\"");
    EXPECT_NE(web.find("http://h/a b.htm?x=1&amp;y=&quot;2&quot;"), std::string::npos) << web;
    // Bytes that are no text do not end up in the page as they are.
    EXPECT_TRUE(LoadErrorNotice("file:///t/%FF.htm").find("\xFF") == std::string::npos);
}
