#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PageText.h"
#include "foundation/Text.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

const std::string kMark(kUtf8Mark);

// The text's CP936 bytes.
std::string Gb(std::string_view utf8)
{
    return ToCp936(utf8);
}

// The text as a browser shows it: each "&#N;" the character N.
std::string CharRefsResolved(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t end = text.compare(i, 2, "&#") == 0 ? text.find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += text[i];
            continue;
        }
        AppendUtf8(out, static_cast<char32_t>(std::stoul(std::string(text.substr(i + 2, end - i - 2)))));
        i = end;
    }
    return out;
}

std::string Repeated(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

}  // namespace

TEST(PageText, TheDeclaredCharsetTellsHowToReadThePage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "gb2312"},
        {"<meta charset=\"UTF-8\">", "utf-8"},
        {"<META CHARSET = 'GBK'>", "gbk"},
        {"<p>charset is a word</p>", ""},
        {"", ""},
    };
    for (const auto& [page, charset] : cases)
        EXPECT_EQ(DeclaredCharset(page), charset) << page;
}

// What a teacher's file says of itself decides; a file that says nothing is UTF-8 when its bytes
// are, else CP936 as it always was. Only undeclared UTF-8 gets the mark.
TEST(PageText, EachKindOfPageAndTextReadsAsItsBytesSayAndOnlyUndeclaredUtf8IsMarked)
{
    const std::string text = "课程资料说明";
    const std::string utf8Page = "<html><head><title>第一章</title></head><body>" + text + "</body></html>";
    const std::string declaredUtf8 = "<html><head><meta charset=\"utf-8\"></head><body>" + text + "</body></html>";
    const std::string declaredGb =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>";
    struct Case {
        const char* what;
        std::string bytes;
        bool html;
        const char* charset;
        std::string utf8;
        bool marked;
    };
    const Case cases[] = {
        {"UTF-8 text", text + "\r\n", false, "utf-8", text + "\r\n", true},
        {"UTF-8 page without a declaration", utf8Page, true, "utf-8", utf8Page, true},
        {"page declaring utf-8", declaredUtf8, true, "utf-8", declaredUtf8, false},
        {"page declaring gb2312", Gb(declaredGb + text), true, "gb2312", declaredGb + text, false},
        {"GB2312 page without a declaration", Gb("<p>" + text + "</p>"), true, "GBK", "<p>" + text + "</p>", false},
        {"GB2312 text", Gb(text), false, "GBK", text, false},
        {"ASCII page", "<p>plain</p>", true, "GBK", "<p>plain</p>", false},
        {"UTF-8 text already marked", kMark + text, false, "utf-8", text, false},
        {"UTF-8 page already marked", kMark + utf8Page, true, "utf-8", utf8Page, false},
        // A text file's words are no declaration: only a page declares.
        {"UTF-8 text naming a charset", "charset=gb2312 " + text, false, "utf-8", "charset=gb2312 " + text, true},
        // The page's own word holds even against its bytes.
        {"UTF-8 page declaring gb2312", declaredGb + text, true, "gb2312", FromCp936(declaredGb + text), false},
        // One GB character among UTF-8 makes the whole CP936.
        {"UTF-8 with a GB character", text + Gb("课"), false, "GBK", FromCp936(text + Gb("课")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PageCharset(c.bytes, c.html), c.charset);
        EXPECT_EQ(PageTextToUtf8(c.bytes, c.html), c.utf8);
        const std::optional<std::string> marked = WithUtf8Mark(c.bytes, c.html);
        EXPECT_EQ(marked.has_value(), c.marked);
        if (marked) {
            EXPECT_EQ(*marked, kMark + c.bytes);
            EXPECT_EQ(PageTextToUtf8(*marked, c.html), c.utf8) << "the mark changes nothing of the text";
            EXPECT_FALSE(WithUtf8Mark(*marked, c.html)) << "a marked file is marked once";
        }
    }
    EXPECT_EQ(PageTextToUtf8(kMark + "a\xFF" + text, false), "a\xEF\xBF\xBD" + text)
        << "bytes a marked file cannot hold become the replacement character";
}

// A page is written in what it declares, and reads back with every character it holds in every
// reader: the suite's (PageTextToUtf8) and the panes' (PageCharset names the bytes' encoding).
// What CP936 cannot hold becomes a character reference; bytes that would not read back as written
// (CP936 that looks like UTF-8, a declaration a reader does not see, a character set the suite
// does not write) are UTF-8 behind the mark, and the declaration says so.
TEST(PageText, EveryPageIsWrittenAsItDeclaresAndReadsBackWithEveryCharacter)
{
    const std::string body = "<h1>第一章 绪论</h1><p>𠮷 ☃ café</p>";
    const std::string hangul = Repeated("한", 1300);
    struct Case {
        const char* what;
        std::string text;
        PageEncoding encoding;
        std::string readBack;
    };
    const Case cases[] = {
        {"declaring utf-8", "<meta charset=\"utf-8\">" + body, PageEncoding::Utf8, ""},
        {"declaring gb2312", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + body,
         PageEncoding::Cp936, ""},
        {"declaring GBK", "<META CHARSET=GBK>" + body, PageEncoding::Cp936, ""},
        {"declaring gb18030", "<meta charset=gb18030>" + body, PageEncoding::Gb18030, ""},
        {"declaring nothing", body, PageEncoding::Cp936, ""},
        {"CP936 bytes that are UTF-8", "<p>通</p>", PageEncoding::Utf8, ""},
        {"declaring iso-8859-1", "<meta charset=\"iso-8859-1\">" + body, PageEncoding::Utf8,
         "<meta charset=\"utf-8\">" + body},
        {"a gb18030 declaration that GB18030 bytes push out of sight", hangul + "<meta charset=gb18030>" + body,
         PageEncoding::Utf8, hangul + "<meta charset=utf-8>" + body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = PageBytesFromUtf8(c.text);
        EXPECT_EQ(PageBytesEncoding(bytes, true), c.encoding);
        const std::string readBack = PageTextToUtf8(bytes, true);
        EXPECT_EQ(CharRefsResolved(readBack), CharRefsResolved(c.readBack.empty() ? c.text : c.readBack));
        EXPECT_EQ(readBack.find("\xEF\xBF\xBD"), std::string::npos) << "no character became U+FFFD";
        switch (c.encoding) {
        case PageEncoding::Utf8:
            EXPECT_EQ(bytes.substr(0, kMark.size()), kMark);
            EXPECT_EQ(PageCharset(bytes, true), "utf-8");
            break;
        case PageEncoding::Cp936:
            EXPECT_TRUE(IsCp936Text(bytes));
            EXPECT_TRUE(IsGbCharset(PageCharset(bytes, true))) << PageCharset(bytes, true);
            break;
        case PageEncoding::Gb18030:
            EXPECT_EQ(bytes.find("&#"), std::string::npos) << "GB18030 holds every character itself";
            EXPECT_EQ(PageCharset(bytes, true), "gb18030");
            break;
        }
    }
    // A browser pane's copy of a page that declares nothing keeps the encoding it was read in.
    EXPECT_EQ(PageBytesFromUtf8(body, PageEncoding::Utf8), kMark + body);
}

// A page that says GB18030 is read in it, as a browser reads it: CP936's bytes as CP936 gives
// them, the euro sign's single byte too, and the four-byte characters CP936 has not.
TEST(PageText, APageDeclaringGb18030ReadsItsFourByteCharacters)
{
    const std::string head = "<meta charset=gb18030>";
    EXPECT_EQ(PageTextToUtf8(head + Gb("第一章") + "\x80" + "\x95\x34\xB2\x35", true), head + "第一章€𠮷");
    EXPECT_EQ(FromGb18030(ToGb18030("第一章 𠮷 ☃ €")), "第一章 𠮷 ☃ €");
}

// The suite marks its own copies: pages and text files of a folder tree, each keeping its time and
// permissions; other files, links and what needs no mark stay as they are.
TEST(PageText, MarkingACopiedTreeMarksItsUndeclaredUtf8PagesAndTextOnly)
{
    Testing::CTempFolder temp;
    const std::string text = "第一章 课程资料说明";
    const fs::path tree = temp / "copy";
    temp.Write("copy/资料说明.txt", text);
    temp.Write("copy/内容/第一章.HTML", "<p>" + text + "</p>");
    temp.Write("copy/内容/gb.htm", Gb("<p>" + text + "</p>"));
    temp.Write("copy/内容/utf8.htm", "<meta charset=utf-8><p>" + text + "</p>");
    temp.Write("copy/picture.bin", text);
    const fs::path outside = temp.Write("outside.txt", text);
    fs::create_symlink(outside, tree / "link.txt");
    ::chmod((tree / "资料说明.txt").c_str(), 0640);
    const fs::file_time_type then = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(tree / "资料说明.txt", then);

    EXPECT_EQ(File::MarkUtf8Text(tree), 2u);
    EXPECT_EQ(temp.Read("copy/资料说明.txt"), kMark + text);
    EXPECT_EQ(temp.Read("copy/内容/第一章.HTML"), kMark + "<p>" + text + "</p>");
    EXPECT_EQ(temp.Read("copy/内容/gb.htm"), Gb("<p>" + text + "</p>"));
    EXPECT_EQ(temp.Read("copy/内容/utf8.htm"), "<meta charset=utf-8><p>" + text + "</p>");
    EXPECT_EQ(temp.Read("copy/picture.bin"), text);
    EXPECT_EQ(temp.Read("outside.txt"), text) << "a link is not followed";
    EXPECT_TRUE(fs::is_symlink(tree / "link.txt"));
    EXPECT_EQ(fs::last_write_time(tree / "资料说明.txt"), then);
    EXPECT_EQ(fs::status(tree / "资料说明.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(File::MarkUtf8Text(tree), 0u) << "marked files are not marked again";

    // One file is marked as a folder's are.
    const fs::path one = temp.Write("one.htm", text);
    EXPECT_EQ(File::MarkUtf8Text(one), 1u);
    EXPECT_EQ(temp.Read("one.htm"), kMark + text);
    EXPECT_THROW(File::MarkUtf8Text(temp / "missing.txt"), File::CFileException);
}

// A copy with the mark prefix writes each file as a plain copy marked after would hold it, whether
// the copy makes its folder or replaces files an earlier copy left; the source stays as it is.
TEST(PageText, ACopyWithTheMarkPrefixHoldsWhatACopyMarkedAfterHolds)
{
    Testing::CTempFolder temp;
    const std::string text = "第一章 课程资料说明";
    const std::string page = "<html><body><p>" + text + "</p></body></html>";
    // Past the head where a declaration counts, and past what a copying thread keeps of its buffer.
    const std::string late = std::string(5000, ' ') + "<meta charset=gb2312>" + text;
    const std::string large = "<p>" + std::string(3 << 20, 'x') + text + "</p>";
    const struct {
        const char* name;
        std::string bytes;
        bool marked;
    } cases[] = {
        {"资料说明.txt", text + "\r\n", true},
        {"第一章.HTML", page, true},
        {"a/大页面.htm", large, true},
        {"a/late.htm", late, true},
        {"gb.htm", Gb(page), false},
        {"utf8.htm", "<meta charset=\"utf-8\">" + page, false},
        {"gbdecl.html", Gb("<meta charset=gb2312>" + page), false},
        {"marked.txt", kMark + text, false},
        {"ascii.htm", "<p>plain</p>", false},
        {"empty.txt", "", false},
        {"picture.bin", text, false},
        {"b/charset.txt", "charset=gb2312 " + text, true},
    };
    for (const auto& c : cases)
        temp.Write(fs::path("src") / c.name, c.bytes);
    ::chmod((temp / "src/资料说明.txt").c_str(), 0640);
    const fs::file_time_type then = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(temp / "src/资料说明.txt", then);

    File::CopyFolder(temp / "src", temp / "plain", false);
    File::MarkUtf8Text(temp / "plain");
    const File::CListedFolder tree(temp / "src");
    File::CopyFolderIntoNew(tree, temp / "new", false, nullptr, &File::Utf8MarkPrefix());
    for (const auto& c : cases)
        temp.Write(fs::path("over") / c.name, "earlier copy");
    File::CopyFolder(tree, temp / "over", true, nullptr, &File::Utf8MarkPrefix());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(temp.Read(fs::path("src") / c.name), c.bytes) << "the source is never changed";
        const std::string expected = c.marked ? kMark + c.bytes : c.bytes;
        EXPECT_EQ(temp.Read(fs::path("plain") / c.name), expected);
        for (const char* copy : {"new", "over"}) {
            EXPECT_EQ(temp.Read(fs::path(copy) / c.name), expected) << copy;
            EXPECT_EQ(fs::last_write_time(temp / copy / c.name), fs::last_write_time(temp / "src" / c.name)) << copy;
        }
    }
    for (const char* copy : {"new", "over"})
        EXPECT_EQ(fs::status(temp / copy / "资料说明.txt").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << copy;
}

TEST(Text, ToValidUtf8ReplacesOnlyWhatIsNoUtf8)
{
    EXPECT_EQ(ToValidUtf8("课a"), "课a");
    EXPECT_EQ(ToValidUtf8(std::string("a\xE8\xAF") + "b\xFF"), "a\xEF\xBF\xBD\xEF\xBF\xBD"
                                                               "b\xEF\xBF\xBD");
}
