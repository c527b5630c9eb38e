// The pages the HTML composer builds from its own lines, byte for byte (CR LF line ends).
#include "sitecomposer/BookHtmlCompiler.h"
#include "sitecomposer/BookCompiler.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every page these tests expect starts with this head: CR LF line ends, a gb2312 charset
// declaration and a stylesheet link one folder up, so a change to any byte of the composer's head
// fails every test below.
const std::string kHead = "<html>\r\n<head>\r\n<title>课文内容</title>\r\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
                          "<link rel=\"stylesheet\" href=\"../Css/Public.css\">\r\n</head>\r\n<body>\r\n";

// Builds the expected new-window body: the script with the given call, then a centred panel with
// the message and the address; the link is followed directly by the closing cell with no line end,
// so both sit on one line of the expected page.
std::string NewWindowBody(const std::string& call, const std::string& link)
{
    return "<script language='JavaScript'>\r\n" + call +
           "\r\n</script>\r\n"
           "<table align='center' cellspacing='0' cellpadding='0' width='80%' border='0' height='100%'>\r\n"
           "  <tr>\r\n"
           "\t<td valign='middle' align='center'>\r\n"
           "\t<table class='FunctionPanel' align='center'>\r\n"
           "\t <tr>\r\n"
           "\t  <td style='font-size:16px;padding-right:30px;padding-left:30px;line-height:150%;'>\r\n"
           "\t\t正在打开新窗口....<br>\r\n"
           "\t\t网址：" +
           link +
           "\t  </td>\r\n"
           "\t </tr>\r\n"
           "\t</td>\r\n"
           "  </tr>\r\n"
           "</table>\r\n";
}

// A body with no trailing line end gets the closing body tag on its own last line, while a body
// ending in CR LF leaves the tags on a line of their own; no line end is ever added.
TEST(HtmlPagesTest, WrapPageClosesTheBodyOnTheLastLineOfABodyWithoutLineEnd)
{
    EXPECT_EQ(CBookHtmlCompiler::WrapPage("x"), kHead + "x</body>\r\n</html>\r\n");
    EXPECT_EQ(CBookHtmlCompiler::WrapPage("x\r\n"), kHead + "x\r\n</body>\r\n</html>\r\n");
}

TEST(HtmlPagesTest, NewWindowPageByOpenType)
{
    const std::string link = "N5/课件 一.doc";
    // Types 1 and 5 give the same plain window.open, type 2 a window sized to the screen's
    // available area, and type 3 a full-screen window with every bar; the link, with its space and
    // Chinese name, goes into the call as it is.
    struct Case {
        int openType;
        std::string call;
    } cases[] = {
        {1, "window.open('" + link + "')"},
        {5, "window.open('" + link + "')"},
        {2, "window.open('" + link +
                "', null, 'fullscreen=0, left=0, top=0, width=' + screen.availWidth + ', height=' + screen.availHeight);"},
        {3, "window.open('" + link +
                "', null , 'fullscreen=1,directories=1,location=1,menubar=1,resizable=1,scrollbars=1,status=1,"
                "titlebar=1,toolbar=1');"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBookHtmlCompiler::MakeNewWindowPage(c.openType, link),
                  kHead + NewWindowBody(c.call, link) + "</body>\r\n</html>\r\n")
            << c.openType;
}

// The address, query string included, goes into the iframe's src unchanged, and the trailing
// script turns off scrolling of the body.
TEST(HtmlPagesTest, FramePage)
{
    EXPECT_EQ(CBookHtmlCompiler::MakeFramePage("http://example.com/a?b=1"),
              kHead + "<table cellpadding='0' cellspacing='0' align='center' width='100%' height='100%'>\r\n"
                      "  <tr>\r\n"
                      "\t<td colspan='3'><iframe frameborder='0' width='100%' height='100%' "
                      "src='http://example.com/a?b=1'></iframe></td>\r\n"
                      "  </tr>\r\n"
                      "</table>\r\n"
                      "<script language='JavaScript'>\r\n"
                      "\tdocument.body.scroll = 'no';\r\n"
                      "</script>\r\n"
                      "</body>\r\n</html>\r\n");
}

// Each UTF-16 unit becomes a decimal reference, plain ASCII included, so "A" is "&#65;"; the
// four-byte character outside the basic plane comes out as its two surrogate halves, and empty
// input gives empty output.
TEST(HtmlPagesTest, EncodeCharRefsEncodesEveryUnit)
{
    EXPECT_EQ(CBookHtmlCompiler::EncodeCharRefs(""), "");
    EXPECT_EQ(CBookHtmlCompiler::EncodeCharRefs("A&\""), "&#65;&#38;&#34;");
    EXPECT_EQ(CBookHtmlCompiler::EncodeCharRefs("数据"), "&#25968;&#25454;");
    EXPECT_EQ(CBookHtmlCompiler::EncodeCharRefs("\xF0\x9F\x98\x80"), "&#55357;&#56832;");
}

// Replacement is one pass over the template: every occurrence of a placeholder is replaced, but a
// value that looks like a placeholder is left as it stands, so "@Name@" turns into the literal
// "@Size@".
TEST(HtmlPagesTest, PlaceholdersAreReplacedOnceAndNeverInsideAValue)
{
    EXPECT_EQ(CBookHtmlCompiler::FillPlaceholders("@Name@|@Size@|@Name@", {{"@Name@", "@Size@"}, {"@Size@", "1.54KB"}}),
              "@Size@|1.54KB|@Size@");
    EXPECT_EQ(
        CBookHtmlCompiler::FillPlaceholders("%CourseName%", {{"%CourseName%", "%SchoolName%"}, {"%SchoolName%", "x"}}),
        "%SchoolName%");
}

// Month, day and hour lose their leading zeros while minutes and seconds keep them, as in 04:03:02
// becoming 4:03:02; an empty time stays empty.
TEST(HtmlPagesTest, FileTimeUsesTheFixedFormat)
{
    EXPECT_EQ(CBookHtmlCompiler::FormatFileTime("2026-09-08 04:03:02"), "2026-9-8 4:03:02");
    EXPECT_EQ(CBookHtmlCompiler::FormatFileTime("2026-12-31 23:59:59"), "2026-12-31 23:59:59");
    EXPECT_EQ(CBookHtmlCompiler::FormatFileTime(""), "");
}

// Sizes are 64-bit, so 6 GiB totals work; 5 GiB of 6 GiB is 83.3, cut down to 83, one byte short
// still shows 99 so 100 comes only at the end, and a zero total gives 0.
TEST(HtmlPagesTest, ProgressCountsBeyondFourGigabytesAndReachesAHundred)
{
    const uint64_t total = 6ull << 30;
    EXPECT_EQ(ProgressPercent(0, total), 0);
    EXPECT_EQ(ProgressPercent(total / 2, total), 50);
    EXPECT_EQ(ProgressPercent((5ull << 30), total), 83);
    EXPECT_EQ(ProgressPercent(total - 1, total), 99);
    EXPECT_EQ(ProgressPercent(total, total), 100);
    EXPECT_EQ(ProgressPercent(0, 0), 0);
}

}  // namespace
