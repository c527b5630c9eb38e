// ctest-labels: office
#include "foundation/PageText.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/CustomPPTCaption.h"
#include "lecturecapture/PPTLib.h"
#include "lecturecapture/PptTitles.h"
#include "lecturecapture/ProjectSetting.h"
#include "foundation/tests/support/ZipFixtures.h"
#include "support/RecorderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

TEST(RecorderSlides, SlideFileKinds)
{
    Testing::CTempFolder temp;
    // Extensions match regardless of letter case; .ppt, .pps, .pptx and .ppsx count as slide
    // files, while .docx does not.
    for (const char* name : {"lesson.PPS", "lesson.ppt", "lesson.pptx", "lesson.PPSX"})
        EXPECT_TRUE(PPTLib::IsValidSlideFile(temp / name)) << name;
    EXPECT_FALSE(PPTLib::IsValidSlideFile(temp / "lesson.docx"));
    temp.Write("lesson.htm", "<html></html>");
    temp.Write("lesson.files/pres.xml", "<xml/>");
    temp.Write("lesson.files/fullscreen.htm", "");
    // A saved web show counts only once its files folder holds frame.htm; pres.xml and
    // fullscreen.htm on their own are not enough.
    EXPECT_FALSE(PPTLib::IsValidSlideFile(temp / "lesson.htm"));
    temp.Write("lesson.files/frame.htm", "");
    EXPECT_TRUE(PPTLib::IsValidSlideFile(temp / "lesson.htm"));
    EXPECT_TRUE(PPTLib::IsHtmlFile("a/b.HTML"));
    EXPECT_FALSE(PPTLib::IsHtmlFile("a/b.txt"));
    // The files folder is the page's path with its extension replaced by .files.
    EXPECT_EQ(PPTLib::GetFilesFolder("/a/show.htm"), "/a/show.files");
    // A quote, a double quote, a backslash, a semicolon, a line break and the empty name are each
    // refused as page names.
    for (const char* bad : {"it's.htm", "a\"b.htm", "a\\b.htm", "a;b.htm", "a\nb.htm", ""})
        EXPECT_FALSE(PPTLib::IsSafePageName(bad)) << bad;
    EXPECT_TRUE(PPTLib::IsSafePageName("slide0001.htm"));
}

TEST(RecorderSlides, TitlesFromTheOutlineAndCustomCaptions)
{
    Testing::CTempFolder temp;
    // The third slide has an empty title and the fourth has characters that are special in HTML.
    const fs::path show = Testing::MakeSavedShow(temp.Path(), "s", {"一", "两行\n标题", "", "&<amp>", "五"});
    const fs::path folder = PPTLib::GetFilesFolder(show);
    EXPECT_EQ(PPTLib::ReadSlideList(folder).size(), 5u);
    // Titles are numbered from 1; an empty title becomes 幻灯片 followed by its number, a line break
    // becomes a space, and &<amp> comes back as written.
    EXPECT_EQ(PPTLib::ReadSlideTitles(folder),
              (std::vector<std::string>{"1 一", "2 两行 标题", "3 幻灯片3", "4 &<amp>", "5 五"}));

    const fs::path pcl = folder / "TamroCustomPPTCaption.pcl";
    // Captions are stored by zero-based slide index, while the caption text carries the one-based
    // number.
    CCustomPPTCaption::AddCustomCaption(pcl, 0, "1 首页");
    CCustomPPTCaption::AddCustomCaption(pcl, 2, "3 Summary");
    CCustomPPTCaption::AddCustomCaption(pcl, 0, "1 封面\r\n");
    // Adding index 0 a second time replaces its line in place rather than appending another; the
    // caption's trailing CR LF is written as two spaces, so each entry stays on one line.
    EXPECT_EQ(File::ReadWholeFile(pcl), ToCp936(" 0 \a1 封面  \n 2 \a3 Summary\n"));
    // Lines for slides that do not exist, with two BEL, or without a number are ignored.
    File::SaveTextFile(pcl, File::ReadWholeFile(pcl) + " 9 \ax\n 1 \ay\az\nabc \aq\n\n");
    // Custom captions override the outline's titles by index and are trimmed; slides without one
    // keep their outline title.
    EXPECT_EQ(PPTLib::ReadSlideTitles(folder),
              (std::vector<std::string>{"1 封面", "2 两行 标题", "3 Summary", "4 &<amp>", "5 五"}));
    std::vector<std::string> none = {"a"};
    // A missing caption file leaves the list as it was.
    CCustomPPTCaption::UpdateList(folder / "missing.pcl", none);
    EXPECT_EQ(none, (std::vector<std::string>{"a"}));
}

// A show saved in UTF-8 without declarations, as a Linux tool saves it, gives its titles as they
// are, and the project's copy of its pages is marked to read as UTF-8 wherever it is shown.
TEST(RecorderSlides, AShowSavedInUtf8WithoutDeclarationsReadsRightAndItsCopyIsMarked)
{
    Testing::CTempFolder temp;
    const fs::path show = Testing::MakeSavedShow(temp.Path(), "s", {"第一章", "绪论"});
    // Collects a show's main page and every HTML page anywhere under its files folder.
    const auto pages = [](const fs::path& page) {
        std::vector<fs::path> found = {page};
        for (const auto& entry : fs::recursive_directory_iterator(PPTLib::GetFilesFolder(page)))
            if (PPTLib::IsHtmlFile(entry.path()))
                found.push_back(entry.path());
        return found;
    };
    for (const fs::path& page : pages(show))
        File::SaveTextFile(page, ReplaceAll(FromCp936(File::ReadWholeFile(page)), "charset=gb2312", ""));
    const std::vector<std::string> titles = {"1 第一章", "2 绪论"};
    // The titles still come out right, so the reader copes with undeclared UTF-8.
    EXPECT_EQ(PPTLib::ReadSlideTitles(PPTLib::GetFilesFolder(show)), titles);

    const fs::path copy = temp / "project" / "temp.htm";
    fs::create_directories(copy.parent_path());
    std::string error;
    ASSERT_TRUE(PPTLib::SavePresentationAsHtml(show, copy, &error)) << error;
    size_t marked = 0;
    for (const fs::path& page : pages(copy)) {
        const std::string bytes = File::ReadWholeFile(page);
        const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // A page starts with kUtf8Mark exactly when it holds a byte of 0x80 or above; pages of
        // plain ASCII stay unmarked.
        EXPECT_EQ(bytes.rfind(kUtf8Mark, 0) == 0, beyondAscii) << page;
        marked += beyondAscii ? 1 : 0;
    }
    // At least one page must be marked, so the loop cannot pass on a copy with no non-ASCII text
    // at all.
    EXPECT_GT(marked, 0u);
    // The marked copy still gives the same titles.
    EXPECT_EQ(PPTLib::ReadSlideTitles(PPTLib::GetFilesFolder(copy)), titles);
}

TEST(RecorderSlides, SettingACaptionChangesThatCaptionAlone)
{
    struct Case {
        const char* name;
        std::string file;
        int index;
        std::vector<std::string> captions;
    };
    // Each case starts from its own caption file, sets index 1 or 2 to 新的 and applies the file to
    // three default captions. A last line without a newline is still read, a key in the middle of
    // a line is no key, 02 counts as index 2, CR LF endings are accepted, and a slide listed twice
    // ends up with only the new caption.
    const Case cases[] = {
        {"last line without its end", ToCp936(" 0 \a首页"), 1, {"首页", "新的", "三"}},
        {"key inside another line", ToCp936(" 0 \a首页\nabc 2 \aq\n 2 \a旧的\n"), 2, {"首页", "二", "新的"}},
        {"index with a leading zero", ToCp936("02 \a旧的\n 0 \a首页\n"), 2, {"首页", "二", "新的"}},
        {"line ends CR LF", ToCp936(" 0 \a首页\r\n 1 \a第二\r\n"), 2, {"首页", "第二", "新的"}},
        {"a slide twice", ToCp936(" 1 \a甲\n 1 \a乙\n"), 1, {"一", "新的", "三"}},
    };
    for (const Case& c : cases) {
        Testing::CTempFolder temp;
        const fs::path pcl = temp.Write("TamroCustomPPTCaption.pcl", c.file);
        CCustomPPTCaption::AddCustomCaption(pcl, c.index, "新的");
        std::vector<std::string> captions = {"一", "二", "三"};
        CCustomPPTCaption::UpdateList(pcl, captions);
        EXPECT_EQ(captions, c.captions) << c.name;
    }
}

TEST(RecorderSlides, ImportsADeckOfFiveSlidesWithChineseTitles)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const std::vector<std::string> titles = {"课程简介", "第一章 网络基础", "两行\n标题", "Summary", "谢谢"};
    const fs::path deck = Testing::MakeDeck(temp.Path(), "lesson", titles);
    ASSERT_FALSE(deck.empty());
    CProjectSetting ps;
    ps.ProjectFolder = (temp / "project").string();
    ps.PPTFile = deck.string();
    fs::create_directories(ps.ProjectFolder);
    // Conversion puts the pages into the project's slide folder: one slideNNNN.htm and one
    // slideNNNN.png per slide, plus the animation script.
    ps.ConvertPPTToHtm();
    const fs::path folder = ps.GetPPTHtmFolder();
    EXPECT_EQ(PPTLib::ReadSlideList(folder), (std::vector<std::string>{"slide0001.htm", "slide0002.htm", "slide0003.htm",
                                                                       "slide0004.htm", "slide0005.htm"}));
    // The two-line title reads with a space, the same as from a saved web show.
    EXPECT_EQ(PPTLib::ReadSlideTitles(folder),
              (std::vector<std::string>{"1 课程简介", "2 第一章 网络基础", "3 两行 标题", "4 Summary", "5 谢谢"}));
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(fs::is_regular_file(folder / FormatText("slide%04d.png", i))) << i;
    EXPECT_NE(File::ReadWholeFile(folder / "script.js").find("function HasInternalAnimation()"), std::string::npos);
    // The intermediate temp.htm and temp.files are gone from the project folder once conversion
    // finishes.
    EXPECT_FALSE(fs::exists(temp / "project/temp.files"));
    EXPECT_FALSE(fs::exists(temp / "project/temp.htm"));
}

TEST(RecorderSlides, TitlesOfDecksTheTitleReaderDoesNotUnderstandComeFromLibreOffice)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const fs::path odp = Testing::MakeDeck(temp.Path(), "other", {"新格式", "第二页"}, "odp");
    ASSERT_FALSE(odp.empty());
    // Another program's deck saved under PowerPoint's extension: LibreOffice still opens it.
    const fs::path deck = temp / "other.ppt";
    fs::rename(odp, deck);
    // The built-in reader gives no titles for a file that is not really a .ppt, so the titles have
    // to come from the converted show.
    EXPECT_FALSE(ReadPptSlideTitles(deck));
    ASSERT_TRUE(PPTLib::SavePresentationAsHtml(deck, temp / "out/temp.htm"));
    EXPECT_EQ(PPTLib::ReadSlideTitles(temp / "out/temp.files"), (std::vector<std::string>{"1 新格式", "2 第二页"}));

    // One with a hidden slide: LibreOffice's flat copy hides it by its page's style, and the titles
    // pair with the pages of the show.
    const fs::path hidden = temp / "hidden.ppt";
    // A flat LibreOffice deck saved under a .ppt name; it gives three titles, with the hidden
    // slide left out.
    fs::copy_file(fs::path(Testing::LectureDeck("fodp")), hidden);
    EXPECT_FALSE(ReadPptSlideTitles(hidden));
    ASSERT_TRUE(PPTLib::SavePresentationAsHtml(hidden, temp / "hidden/temp.htm"));
    EXPECT_EQ(PPTLib::ReadSlideTitles(temp / "hidden/temp.files"),
              (std::vector<std::string>{"1 第一张：线性表", "2 第二张：栈和队列", "3 第三张：含𠮷字的二叉树"}));
}

// LibreOffice writes a space between two differently formatted runs of a title as text of its own,
// and indents the elements around the paragraphs: the runs keep their space, the indentation is no
// title text.
TEST(RecorderSlides, ADecksTitleRunsKeepTheSpaceBetweenThem)
{
    Testing::CTempFolder temp;
    const auto frame = [](const std::string& paragraphs) {
        return "   <draw:frame presentation:class=\"title\">\n    <draw:text-box>\n     " + paragraphs +
               "\n    </draw:text-box>\n   </draw:frame>\n";
    };
    const std::string deck =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\">\n"
        " <office:body>\n  <office:presentation>\n  <draw:page draw:name=\"page1\">\n" +
        frame("<text:p><text:span text:style-name=\"T1\">Alpha</text:span> "
              "<text:span text:style-name=\"T2\">Beta</text:span></text:p>") +
        "  </draw:page>\n  <draw:page draw:name=\"page2\">\n" +
        frame("<text:p>第一章</text:p>\n     <text:p><text:span>两行</text:span> <text:span>标题</text:span></text:p>") +
        "  </draw:page>\n  </office:presentation>\n </office:body>\n</office:document>\n";
    // The space between two runs is kept, while the line break and indentation between paragraphs
    // become a single line break.
    EXPECT_EQ(PPTLib::ReadDeckTitles(temp.Write("deck.fodp", deck)),
              (std::vector<std::string>{"Alpha Beta", "第一章\n两行 标题"}));
    // A missing file gives no titles rather than failing.
    EXPECT_TRUE(PPTLib::ReadDeckTitles(temp / "missing.fodp").empty());
}

// The slide list is read as the course store reads its documents: a list that declares entities is
// refused rather than expanded into its page names.
TEST(RecorderSlides, ASlideListIsReadWithoutExpandingEntities)
{
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> pages;
    };
    const std::string open = "<xml xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\"><p:presentation>";
    const std::string close = "</p:presentation></xml>";
    // The plain list decodes &amp; in a page name; a list that declares an entity and a list that
    // never closes both give no pages.
    const Case cases[] = {
        {"plain",
         open + "<p:slide href=\"slide0001.htm\"/><p:slide href=\"a&amp;b.htm\"/>" + close,
         {"slide0001.htm", "a&b.htm"}},
        {"entity in a page name",
         "<!DOCTYPE xml [<!ENTITY page \"slide0009.htm\">]>" + open + "<p:slide href=\"&page;\"/>" + close,
         {}},
        {"not a document", open + "<p:slide href=\"slide0001.htm\">", {}},
    };
    for (const Case& c : cases) {
        Testing::CTempFolder temp;
        temp.Write("s.files/pres.xml", c.list);
        EXPECT_EQ(PPTLib::ReadSlideList(temp / "s.files"), c.pages) << c.name;
    }
}

namespace {

const char* const kPml = "http://schemas.openxmlformats.org/presentationml/2006/main";
const char* const kDml = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A shape of the slide: a placeholder of the type ("" for a placeholder without one, "none" for a
// shape that is no placeholder) with the paragraphs' inner XML.
std::string Shape(const std::string& type, const std::vector<std::string>& paragraphs)
{
    // The type "none" leaves out the ph element, an empty type writes ph without a type attribute,
    // and any other type becomes ph's type.
    std::string ph = type == "none" ? "" : type.empty() ? "<p:ph/>" : "<p:ph type=\"" + type + "\"/>";
    std::string xml = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr>" + ph +
                      "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>";
    for (const std::string& paragraph : paragraphs)
        xml += "<a:p>" + paragraph + "</a:p>";
    return xml + "</p:txBody></p:sp>";
}

// Wraps text in a single drawing run; the text goes in unescaped, so any entities in it reach the
// XML.
std::string TextRun(const std::string& text)
{
    return "<a:r><a:rPr lang=\"zh-CN\"/><a:t>" + text + "</a:t></a:r>";
}

// Wraps the shapes in a slide's shape tree under the three namespaces; attributes are added to the
// sld element, for example show="0" to hide the slide.
std::string Slide(const std::string& shapes, const std::string& attributes = "")
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:sld xmlns:a=\"") + kDml +
           "\" xmlns:p=\"" + kPml + "\" xmlns:r=\"" + kRel + "\"" + attributes +
           "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld></p:sld>";
}

// The slide with a document type declaring the entity t after its XML declaration.
std::string WithDocumentType(std::string slide)
{
    // Inserts the declaration after the first line break, which ends the XML declaration that
    // Slide writes.
    return slide.insert(slide.find('\n') + 1, "<!DOCTYPE p:sld [<!ENTITY t \"标题\">]>\n");
}

struct PptxSlide {
    std::string target;  // as presentation.xml.rels names it
    std::string xml;     // "" for a part that is missing
};

// A package as PowerPoint lays it out: the slide list names the slides in order through rId2, rId3...
// The parts are stored under the targets resolved from ppt/, in lower case.
std::string Pptx(const std::vector<PptxSlide>& slides, const std::function<void(std::string&)>& changeList = nullptr)
{
    // The package relationships point the office document at ppt/presentation.xml.
    std::vector<std::pair<std::string, std::string>> entries = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"ppt/presentation.xml\"/></Relationships>"}};
    std::string list, rels;
    for (size_t i = 0; i < slides.size(); ++i) {
        // Relationship ids start at rId2 because rId1 is taken by the theme relationship added
        // below; slide ids start at 256.
        const std::string id = "rId" + std::to_string(i + 2);
        list += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" Target=\"" +
                slides[i].target + "\"/>";
    }
    // Lets a case edit the slide id list after it is built, for example by adding an id that has
    // no relationship.
    if (changeList)
        changeList(list);
    entries.push_back({"ppt/presentation.xml", std::string("<?xml version=\"1.0\"?><p:presentation xmlns:p=\"") + kPml +
                                                   "\" xmlns:r=\"" + kRel + "\"><p:sldIdLst>" + list +
                                                   "</p:sldIdLst></p:presentation>"});
    entries.push_back({"ppt/_rels/presentation.xml.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
                           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/theme\" Target=\"theme/theme1.xml\"/></Relationships>"});
    // A slide with empty XML, or with a target containing .., gets no part, so its relationship
    // points nowhere. A target from the root loses its first five characters, /ppt/, and every
    // name is lower-cased: /ppt/slides/slide1.xml is stored as ppt/slides/slide1.xml, and
    // Slides/Slide2.XML as ppt/slides/slide2.xml.
    for (const PptxSlide& slide : slides)
        if (!slide.xml.empty() && slide.target.find("..") == std::string::npos)
            entries.push_back(
                {"ppt/" + ToLowerAscii(slide.target.front() == '/' ? slide.target.substr(5) : slide.target), slide.xml});
    return Testing::MakeZip(entries);
}

using Titles = std::optional<std::vector<std::string>>;

}  // namespace

TEST(RecorderSlides, TitlesOfAPptxAreItsTitlePlaceholdersInTheSlideListsOrder)
{
    const std::string title = Shape("title", {TextRun("标题")});
    const std::string body = Shape("", {TextRun("正文")});
    struct Case {
        const char* name;
        std::string pptx;
        Titles titles;
    };
    // A slide without a title placeholder gives an empty title and keeps its place, but a hidden
    // slide is left out. A package the reader cannot follow all the way gives no value at all,
    // which differs from the empty list that an empty slide list gives.
    const Case cases[] = {
        {"LibreOffice's deck", File::ReadWholeFile(Testing::LectureDeck("pptx")), Testing::kLectureTitles},
        {"the slide list's order, not the parts' names",
         Pptx({{"slides/slide3.xml", Slide(Shape("title", {TextRun("一")}))},
               {"slides/slide1.xml", Slide(Shape("title", {TextRun("二")}))},
               {"slides/slide2.xml", Slide(Shape("title", {TextRun("三")}))}}),
         std::vector<std::string>{"一", "二", "三"}},
        {"a centred title and a slide without one",
         Pptx({{"slides/slide1.xml", Slide(body + Shape("ctrTitle", {TextRun("课程")}))},
               {"slides/slide2.xml", Slide(body + Shape("none", {TextRun("不是标题")}))},
               {"slides/slide3.xml", Slide("")}}),
         std::vector<std::string>{"课程", "", ""}},
        // A title slide's subtitle comes before its title in some decks, and stands alone in others.
        {"a subtitle is no title",
         Pptx({{"slides/slide1.xml", Slide(Shape("subTitle", {TextRun("副标题")}) + Shape("ctrTitle", {TextRun("课程")}))},
               {"slides/slide2.xml", Slide(Shape("subTitle", {TextRun("只有副标题")}))}}),
         std::vector<std::string>{"课程", ""}},
        {"runs, a field, a line break and paragraphs, trimmed",
         Pptx({{"slides/slide1.xml", Slide(Shape("title", {TextRun(" 第一章") + "<a:br/>" + TextRun("绪") + TextRun("论"),
                                                           "<a:fld id=\"{1}\" type=\"slidenum\"><a:t>1</a:t></a:fld>" +
                                                               TextRun(" &amp; 序 ")}))}}),
         std::vector<std::string>{"第一章\n绪论\n1 & 序"}},
        {"a title in a group",
         Pptx({{"slides/slide1.xml", Slide("<p:grpSp><p:nvGrpSpPr/><p:grpSpPr/>" + title + "</p:grpSp>")}}),
         std::vector<std::string>{"标题"}},
        {"a hidden slide is left out, as the show leaves it out",
         Pptx({{"slides/slide1.xml", Slide(Shape("title", {TextRun("甲")}))},
               {"slides/slide2.xml", Slide(Shape("title", {TextRun("乙")}), " show=\"0\"")},
               {"slides/slide3.xml", Slide(Shape("title", {TextRun("丙")}))}}),
         std::vector<std::string>{"甲", "丙"}},
        {"targets from the root, and part names in another letter case",
         Pptx({{"/ppt/slides/slide1.xml", Slide(title)}, {"Slides/Slide2.XML", Slide(title)}}),
         std::vector<std::string>{"标题", "标题"}},
        {"prefixes of the writer's choice",
         Pptx({{"slides/slide1.xml",
                "<pml:sld xmlns:pml=\"" + std::string(kPml) + "\" xmlns:d=\"" + kDml +
                    "\"><pml:cSld><pml:spTree><pml:sp><pml:nvSpPr><pml:nvPr><pml:ph type=\"title\"/></pml:nvPr>"
                    "</pml:nvSpPr><pml:txBody><d:p><d:r><d:t>前缀</d:t></d:r></d:p></pml:txBody></pml:sp>"
                    "</pml:spTree></pml:cSld></pml:sld>"}}),
         std::vector<std::string>{"前缀"}},
        {"an empty slide list", Pptx({}), std::vector<std::string>{}},
        // Damaged packages: LibreOffice reads the titles then, as for a .ppt this reader does not understand.
        {"a slide that leads out of the package", Pptx({{"../../slide1.xml", Slide(title)}}), std::nullopt},
        {"a slide part missing", Pptx({{"slides/slide1.xml", Slide(title)}, {"slides/slide2.xml", ""}}), std::nullopt},
        {"a slide id without its relationship",
         Pptx({{"slides/slide1.xml", Slide(title)}},
              [](std::string& list) { list += "<p:sldId id=\"300\" r:id=\"rId9\"/>"; }),
         std::nullopt},
        {"a slide that is not XML", Pptx({{"slides/slide1.xml", "<p:sld><p:cSld>"}}), std::nullopt},
        {"a slide that declares entities",
         Pptx({{"slides/slide1.xml", WithDocumentType(Slide(Shape("title", {TextRun("&t;")})))}}), std::nullopt},
        {"a .ppt", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1024, '\0'), std::nullopt},
        {"a zip cut short", File::ReadWholeFile(Testing::LectureDeck("pptx")).substr(0, 5000), std::nullopt},
        {"a zip of something else", Testing::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.presentation"}}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePptxSlideTitles(c.pptx), c.titles) << c.name;
        // The reader of slide files knows the package by its bytes.
        if (c.pptx.rfind("PK", 0) == 0) {
            EXPECT_EQ(ParseSlideFileTitles(c.pptx), c.titles) << c.name;
        }
    }
}

namespace {

// The show information of the hidden second slide of lecture.ppt as LibreOffice stores it: the
// record's header, then the slide time, the sound, the two effect bytes and the flags, whose bit 2
// hides the slide.
const std::string kHiddenShowInfo("\x00\x00\xF9\x03\x10\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x02\x00\x15\x00", 20);

}  // namespace

// A hidden slide is left out as the show leaves it out; so the titles pair with the pages of the show.
TEST(RecorderSlides, APptsHiddenSlidesAreLeftOut)
{
    // The lecture deck's hidden second slide is already missing from its titles.
    const std::string deck = File::ReadWholeFile(Testing::LectureDeck("ppt"));
    EXPECT_EQ(ParsePptSlideTitles(deck), Testing::kLectureTitles);
    EXPECT_EQ(ParseSlideFileTitles(deck), Testing::kLectureTitles);
    // The same deck with the slide shown again lists it.
    const size_t at = deck.find(kHiddenShowInfo);
    ASSERT_NE(at, std::string::npos);
    // The record must occur exactly once, so the edit below changes only this slide.
    ASSERT_EQ(deck.find(kHiddenShowInfo, at + 1), std::string::npos);
    std::string shown = deck;
    // Byte 18 of the record is the flags byte; changing it from 0x15 to 0x11 clears the bit that
    // hides the slide.
    shown[at + 18] = '\x11';
    std::vector<std::string> all = Testing::kLectureTitles;
    // The slide that is now shown has its title in second place.
    all.insert(all.begin() + 1, "备用：课堂练习");
    EXPECT_EQ(ParsePptSlideTitles(shown), all);
}

TEST(RecorderSlides, ImportsLibreOfficesDecksWithTheirTitlesAndAnUntitledSlideAsBefore)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    // A deck whose second slide has an empty title, as LibreOffice writes it from a presentation.
    const fs::path untitled = Testing::MakeDeck(temp.Path(), "untitled", {"树", "", "图"}, "pptx");
    ASSERT_FALSE(untitled.empty());
    EXPECT_EQ(ReadPptSlideTitles(untitled), (std::vector<std::string>{"树", "", "图"}));
    struct Case {
        fs::path deck;
        std::vector<std::string> titles;
    };
    // Both forms of the lecture deck give the same numbered titles, and the empty title becomes
    // 幻灯片2 in the imported show.
    const Case cases[] = {
        {Testing::LectureDeck("pptx"), {"1 第一张：线性表", "2 第二张：栈和队列", "3 第三张：含𠮷字的二叉树"}},
        {Testing::LectureDeck("ppt"), {"1 第一张：线性表", "2 第二张：栈和队列", "3 第三张：含𠮷字的二叉树"}},
        {untitled, {"1 树", "2 幻灯片2", "3 图"}},
    };
    for (const Case& c : cases) {
        CProjectSetting ps;
        // Each deck gets its own project folder, named after its stem.
        ps.ProjectFolder = (temp / "project" / c.deck.stem()).string();
        ps.PPTFile = c.deck.string();
        fs::create_directories(ps.ProjectFolder);
        ps.ConvertPPTToHtm();
        EXPECT_EQ(PPTLib::ReadSlideTitles(ps.GetPPTHtmFolder()), c.titles) << c.deck;
    }
}

TEST(RecorderSlides, TheTitleReaderSurvivesDamagedFiles)
{
    Testing::CTempFolder temp;
    const fs::path deck = Testing::MakeDeck(temp.Path(), "d", {"甲", "乙", "丙"});
    ASSERT_FALSE(deck.empty());
    const std::string bytes = File::ReadWholeFile(deck);
    EXPECT_EQ(ParsePptSlideTitles(bytes), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_FALSE(ParsePptSlideTitles(""));
    EXPECT_FALSE(ParsePptSlideTitles(std::string(4096, '\xFF')));
    // Every prefix, cut at steps of 997 bytes, must parse without crashing; the results are not
    // checked.
    for (size_t cut = 0; cut < bytes.size(); cut += 997)
        ParsePptSlideTitles(std::string_view(bytes).substr(0, cut));
    std::string scrambled = bytes;
    // Flips bits every 61 bytes past the first 512, leaving the header intact, so the damage falls
    // in the sector data.
    for (size_t i = 512; i < scrambled.size(); i += 61)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    ParsePptSlideTitles(scrambled);
}

namespace {

// A deck whose DIFAT (the list of the FAT's sectors beyond the header's 109) is damaged: it gets
// sectors of its own, as many as the deck has, each holding the given FAT sector number and the
// link to the next; the last links back to the first or ends the chain.
std::string WithDifatSectors(std::string deck, uint32_t entry, bool loops)
{
    // Writes value at the offset as four little-endian bytes.
    auto put32 = [](std::string& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    // Pads the deck to whole 512-byte blocks. The header fills the first block, so block n+1 is
    // sector n, and first is the number of the first sector appended.
    deck.resize((deck.size() + 511) / 512 * 512);
    // count equals the number of 512-byte blocks before the new sectors, header included; a deck
    // of 3 blocks gets first = 2 and three DIFAT sectors, numbered 2, 3 and 4.
    const uint32_t first = static_cast<uint32_t>(deck.size() / 512 - 1), count = first + 1;
    for (uint32_t sector = first; sector < first + count; ++sector) {
        std::string difat(512, '\0');
        // 127 four-byte entries fill all but the last four bytes, which link to the next DIFAT
        // sector.
        for (size_t at = 0; at < 508; at += 4)
            put32(difat, at, entry);
        // The last sector links back to first when it loops; otherwise 0xFFFFFFFE ends the chain.
        put32(difat, 508, sector + 1 < first + count ? sector + 1 : loops ? first : 0xFFFFFFFE);
        deck += difat;
    }
    // Header offsets 0x44 and 0x48 give the first DIFAT sector and the number of DIFAT sectors.
    put32(deck, 0x44, first);
    put32(deck, 0x48, count);
    return deck;
}

}  // namespace

TEST(RecorderSlides, TheTitleReaderRefusesADamagedSectorList)
{
    Testing::CTempFolder temp;
    const fs::path deck = Testing::MakeDeck(temp.Path(), "d", {"甲", "乙", "丙"});
    ASSERT_FALSE(deck.empty());
    const std::string bytes = File::ReadWholeFile(deck);
    ASSERT_EQ(bytes.substr(0x1E, 2), std::string("\x09\0", 2)) << "512-byte sectors";
    struct Case {
        const char* name;
        uint32_t entry;
        bool loops;
    };
    // Read on, such a list makes the FAT many times the file's size; LibreOffice reads the titles then.
    const Case cases[] = {{"a DIFAT chain that comes back to a sector", 0xFFFFFFFF, true},
                          {"more FAT sectors than the file has", 0, false}};
    for (const Case& c : cases)
        EXPECT_FALSE(ParsePptSlideTitles(WithDifatSectors(bytes, c.entry, c.loops))) << c.name;
    // A chain that ends properly and holds only unused entries is accepted, and the titles read as
    // before.
    EXPECT_EQ(ParsePptSlideTitles(WithDifatSectors(bytes, 0xFFFFFFFF, false)),
              (std::vector<std::string>{"甲", "乙", "丙"}));
}

TEST(RecorderSlides, HalfOfASurrogatePairInATitleBecomesTheReplacementCharacter)
{
    Testing::CTempFolder temp;
    const fs::path deck = Testing::MakeDeck(temp.Path(), "d", {"甲", "乙 标题", "丙"});
    ASSERT_FALSE(deck.empty());
    const std::string bytes = File::ReadWholeFile(deck);
    // The second title as the deck stores it: 4e59 0020 6807 9898 (UTF-16LE).
    const std::string stored("\x59\x4E\x20\x00\x07\x68\x98\x98", 8);
    const size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos);
    struct Case {
        const char* name;
        std::string units;  // the title's four code units in their place, UTF-16LE
        std::string title;
    };
    const Case cases[] = {
        {"a high half at the end", std::string("\x59\x4E\x20\x00\x07\x68\x01\xD8", 8), "乙 标\uFFFD"},
        {"a low half alone", std::string("\x59\x4E\x00\xDC\x07\x68\x98\x98", 8), "乙\uFFFD标题"},
        {"a high half before a letter", std::string("\x3D\xD8\x20\x00\x07\x68\x98\x98", 8), "\uFFFD 标题"},
        {"two high halves", std::string("\x3D\xD8\x3D\xD8\x07\x68\x98\x98", 8), "\uFFFD\uFFFD标题"},
        {"a whole pair", std::string("\x3D\xD8\x00\xDE\x07\x68\x98\x98", 8), "\U0001F600标题"},
    };
    for (const Case& c : cases) {
        std::string changed = bytes;
        // The replacement has the same length as the stored title, so no other offset in the file
        // moves.
        changed.replace(at, stored.size(), c.units);
        // A title with a stray surrogate half still parses: each unpaired half becomes U+FFFD, a
        // whole pair becomes its character, and the result stays valid UTF-8.
        const auto titles = ParsePptSlideTitles(changed);
        ASSERT_TRUE(titles) << c.name;
        ASSERT_EQ(titles->size(), 3u) << c.name;
        EXPECT_EQ((*titles)[1], c.title) << c.name;
        EXPECT_TRUE(IsValidUtf8((*titles)[1])) << c.name;
    }
}
