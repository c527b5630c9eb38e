// ctest-labels: office
// Office documents through LibreOffice. The documents are made by LibreOffice itself from a page
// and a flat presentation written here, once for the whole program.

#include "desktop/DocBridge.h"
#include "coursestore/PageUtil.h"
#include "coursestore/NodeFile.h"
#include "desktop/OfficeRun.h"
#include "foundation/Exception.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <memory>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

// The same page is written under two names, so one content becomes both the Word document and the
// spreadsheet. Its single embedded picture is why the text-document test expects exactly one
// picture file, and its "cell-a1" and "42" cells are what the spreadsheet test looks for.
const char* const kPage =
    "<html><head><meta charset=\"utf-8\"><title>t</title></head><body><h1>Heading 标题</h1>"
    "<p>First paragraph</p><table border=\"1\"><tr><td>cell-a1</td><td>42</td></tr></table>"
    "<p><img width=\"40\" height=\"40\" src=\"data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC\"></p></body></html>";

// A flat presentation with two pages, so the slide show made from it should give slide0001.png and
// slide0002.png and no third slide picture.
const char* const kDeck =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
    "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body><office:presentation>"
    "<draw:page draw:name=\"p1\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"3cm\">"
    "<draw:text-box><text:p>Slide one</text:p></draw:text-box></draw:frame></draw:page>"
    "<draw:page draw:name=\"p2\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"3cm\">"
    "<draw:text-box><text:p>Slide two</text:p></draw:text-box></draw:frame></draw:page>"
    "</office:presentation></office:body></office:document>\n";

// One input converted by the suite's LibreOffice run, in a work folder of its own.
fs::path Convert(const fs::path& work, const fs::path& input, const std::string& format,
                 const std::string& inputFilter = "")
{
    // Each job writes into a folder named "make-" plus the input's file name, which keeps the
    // suite's three conversions apart inside the one work folder.
    OfficeConvertJob job(input, format, work / ("make-" + input.filename().string()));
    // The spreadsheet passes "HTML (StarCalc)" so LibreOffice reads the HTML page as a sheet; the
    // other inputs pass an empty filter.
    job.InFilter = inputFilter;
    // Waits at most 120 seconds. A failure is only a non-fatal expectation carrying LibreOffice's
    // reason, so suite setup goes on and Output is returned whatever it holds.
    const OfficeConvertResult made = RunOfficeConvert(job, std::chrono::seconds(120));
    EXPECT_TRUE(made.Succeeded()) << input << ": " << made.Reason;
    return made.Output;
}

// The parameters that bring the file into a section.
NodeFileParam OutsideFile(const fs::path& file)
{
    // CreateContent reads CreateOutsideFile together with strOutsideFile to bring an existing file
    // into the section.
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.strOutsideFile = file.string();
    return param;
}

// Every test reads the three documents, which are made once per suite because each conversion runs
// LibreOffice; each test writes its results only into its own m_out folder.
class OfficeConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The input folder is held on the heap so it lives from SetUpTestSuite until
        // TearDownTestSuite deletes it.
        s_inputs = new CTempFolder();
        const fs::path work = s_inputs->Path();
        WriteBytes(work / "letter.html", kPage);
        WriteBytes(work / "sheet.html", kPage);
        WriteBytes(work / "Deck.fodp", kDeck);
        // The text after the colon names the export filter LibreOffice uses for the output format.
        s_docx = Convert(work, work / "letter.html", "docx:MS Word 2007 XML");
        s_xlsx = Convert(work, work / "sheet.html", "xlsx", "HTML (StarCalc)");
        const fs::path ppt = Convert(work, work / "Deck.fodp", "ppt:MS PowerPoint 97");
        // The slide show is renamed to an upper-case ".PPT" extension, which the kind test still
        // expects to read as Slides. The rename happens only when conversion produced a path;
        // otherwise s_ppt names no file and the slide tests fail on it.
        s_ppt = ppt.parent_path() / "Deck.PPT";
        if (!ppt.empty())
            fs::rename(ppt, s_ppt);
    }
    static void TearDownTestSuite()
    {
        delete s_inputs;
        // Reset to null so the static never points at deleted memory between suites.
        s_inputs = nullptr;
    }

    static CTempFolder* s_inputs;
    static fs::path s_docx, s_xlsx, s_ppt;
    CTempFolder m_out;
};

CTempFolder* OfficeConversion::s_inputs = nullptr;
fs::path OfficeConversion::s_docx, OfficeConversion::s_xlsx, OfficeConversion::s_ppt;

TEST_F(OfficeConversion, MadeDocumentsAreOfficeFilesOfTheirKind)
{
    EXPECT_EQ(GetOfficeDocumentKind(s_docx), OfficeDocumentKind::Text);
    EXPECT_EQ(GetOfficeDocumentKind(s_xlsx), OfficeDocumentKind::Spreadsheet);
    EXPECT_EQ(GetOfficeDocumentKind(s_ppt), OfficeDocumentKind::Slides);
}

TEST_F(OfficeConversion, TextDocumentBecomesOnePageWithItsPicturesBesideIt)
{
    // The source bytes are read first so the test can later show that saving as a page leaves the
    // docx unchanged.
    const std::string before = ReadBytes(s_docx);
    const fs::path target = m_out / "page.htm";
    ASSERT_TRUE(SaveOfficeFileAsHtm(s_docx, target, 0));
    const std::string page = ReadBytes(target);
    EXPECT_NE(page.find("First paragraph"), std::string::npos);
    EXPECT_NE(page.find("cell-a1"), std::string::npos);
    // Pictures go into a sibling folder named after the target's stem plus ".files", and the page
    // must name each one by a relative src.
    ASSERT_TRUE(fs::is_directory(m_out / "page.files"));
    size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(m_out / "page.files")) {
        ++pictures;
        EXPECT_NE(page.find("src=\"page.files/" + entry.path().filename().string() + "\""), std::string::npos);
    }
    // One picture, matching the single image of kPage.
    EXPECT_EQ(pictures, 1u);
    // The output folder holds just the page and its picture folder; nothing else is left beside
    // them.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_out.Path()), fs::directory_iterator()), 2);
    EXPECT_EQ(ReadBytes(s_docx), before);
    // rfind with position 0 returns 0 only when the name starts with ".~lock", so no LibreOffice
    // lock file may remain beside the source.
    for (const auto& entry : fs::directory_iterator(s_docx.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(".~lock", 0), 0u) << entry.path();
}

TEST_F(OfficeConversion, SpreadsheetBecomesAPageWithItsCells)
{
    const fs::path target = m_out / "sheet.htm";
    ASSERT_TRUE(SaveOfficeFileAsHtm(s_xlsx, target, 0));
    const std::string page = ReadBytes(target);
    EXPECT_NE(page.find("cell-a1"), std::string::npos);
    EXPECT_NE(page.find("42"), std::string::npos);
}

TEST_F(OfficeConversion, SlideShowInAFolderGetsItsPartsAndTheFramePage)
{
    const fs::path templates = m_out / "OfficeTemplate";
    fs::create_directories(templates);
    // The frame template carries "%PPTName%" in two places and uses CRLF line ends.
    WriteBytes(templates / "tamroframe.htm",
               "<html><head>\r\n<link id=Main-File rel=Main-File href=\"../%PPTName%.htm\">\r\n<script>\r\n"
               "var g_FrameFile = \"../%PPTName%.htm\";\r\n</script></head></html>\r\n");
    const fs::path section = m_out / "N5";
    fs::create_directories(section);

    std::string pageName;
    ASSERT_TRUE(SaveOfficeFileAsHtmlInFolder(s_ppt, section, pageName, templates));
    // Only the pattern's length is used: a 12-character base such as "202601011200" followed by
    // ".files/tamroframe.htm".
    ASSERT_EQ(pageName.size(), std::string("yyyymmddhhmm.files/tamroframe.htm").size()) << pageName;
    const std::string base = pageName.substr(0, 12);
    EXPECT_EQ(pageName, base + ".files/tamroframe.htm");
    const fs::path parts = section / (base + ".files");
    EXPECT_TRUE(fs::is_regular_file(section / (base + ".htm")));
    EXPECT_TRUE(IsSlideHtmlFolder(parts));
    EXPECT_TRUE(fs::is_regular_file(parts / "slide0001.png"));
    EXPECT_TRUE(fs::is_regular_file(parts / "slide0002.png"));
    EXPECT_FALSE(fs::exists(parts / "slide0003.png"));
    const std::string frame = ReadBytes(parts / "tamroframe.htm");
    EXPECT_NE(frame.find("<link id=Main-File rel=Main-File href=\"../" + base + ".htm\">"), std::string::npos);
    // The expected text has no space before the quote, though the template has "g_FrameFile = ".
    EXPECT_NE(frame.find("var g_FrameFile =\"../" + base + ".htm\";"), std::string::npos);
}

TEST_F(OfficeConversion, DamagedDocumentFailsAndLeavesNothing)
{
    const fs::path broken = m_out / "broken.docx";
    // The four bytes of a zip header followed by 200 filler bytes make a file that looks like a
    // docx but cannot be read.
    WriteBytes(broken, std::string("PK\x03\x04", 4) + std::string(200, '\x01'));
    const fs::path target = m_out / "broken.htm";
    EXPECT_FALSE(SaveOfficeFileAsHtm(broken, target, 0));
    // Failure leaves neither the page nor its picture folder behind.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(m_out / "broken.files"));
}

TEST_F(OfficeConversion, SectionFileAnsweredYesBecomesAPage)
{
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("文档");
    // The one queued answer, beginning with true, answers the single question CreateContent asks;
    // the test then checks that exactly one question was asked.
    course.answers.push_back({true, false});
    section.CreateContent(OutsideFile(s_docx));
    EXPECT_EQ(course.questions.size(), 1u);
    CBookDatabase& db = course.GetDatabase();
    EXPECT_EQ(db.GetNode(section.GetId()).Type, NodeContentFile);
    // The stored file name stays the docx's own name, while the stored path points at the new
    // page.
    EXPECT_EQ(db.GetFileName(section.GetId()), "letter.docx");
    const std::string path = db.GetPath(section.GetId());
    // The path is "N<id>\<12 characters>.htm". The pattern's "N4" has one digit, so one is taken
    // off and the id's digit count added: id 12 gives 19 + 2 - 1 = 20 characters, "N12\" plus 12
    // plus ".htm".
    EXPECT_EQ(path.size(), std::string("N4\\yyyymmddhhmm.htm").size() + std::to_string(section.GetId()).size() - 1)
        << path;
    EXPECT_NE(ReadBytes(section.GetContentPath()).find("First paragraph"), std::string::npos);
    EXPECT_EQ(section.GetViewKind(), ViewContent);
    // The yes answer is kept in the application settings.
    EXPECT_TRUE(course.GetAppInfo().GetQueryUserSaveOfficeAsHtml());
}

// Office files from other programs, as teachers bring them.
const fs::path kFixtures = fs::path(SUITE_SOURCE_DIR) / "coursestore" / "tests" / "fixtures" / "office";

// A damaged document brought into a section: the failure keeps its text and names the file and the
// reason LibreOffice's ending gives, in Chinese; the section keeps nothing of it.
TEST_F(OfficeConversion, ADamagedDocumentBroughtInSaysWhichFileAndWhy)
{
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("大纲");
    course.answers.push_back({true, false});
    const NodeFileParam param = OutsideFile(kFixtures / "课程大纲-截断.docx");
    std::string message;
    try {
        section.CreateContent(param);
    } catch (const CRunException& failure) {
        message = failure.what();
    }
    EXPECT_EQ(message, "另存为HTML时发生异常!\n文件：" + param.strOutsideFile +
                           "\n原因：LibreOffice无法读取该文件，文件可能已损坏或不完整。");
    // The question was asked before the conversion failed, and the section did not become file
    // content.
    EXPECT_EQ(course.questions.size(), 1u);
    EXPECT_NE(course.GetDatabase().GetNode(section.GetId()).Type, NodeContentFile);
}

// A file named as an Office document that holds none (an empty .pptx, comma-separated text named
// .xls) is said to be so when it is added, is not offered the conversion, and is kept as the file
// it is.
TEST_F(OfficeConversion, AFileThatOnlyNamesItselfOfficeIsSaidSoAndKeptAsAFile)
{
    // Each fixture goes with the reason that the expected message puts between its fixed parts.
    const std::pair<const char*, const char*> cases[] = {
        {"空演示文稿.pptx", "文件是空的"},
        {"成绩表.xls", "文件的内容是其他格式"},
    };
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        CTestCourse course;
        CNodeFile section = course.Root().AddChild("资料");
        const NodeFileParam param = OutsideFile(kFixtures / name);
        section.CreateContent(param);
        // No question means these files never reach the conversion.
        EXPECT_TRUE(course.questions.empty()) << "the conversion was offered";
        ASSERT_EQ(course.messages.size(), 1u);
        EXPECT_EQ(course.messages[0].first, param.strOutsideFile + "的扩展名是Office文件的扩展名，但" + why +
                                                "，不是Office文件。该文件将按普通文件引入。");
        EXPECT_EQ(course.messages[0].second, "提示");
        CBookDatabase& db = course.GetDatabase();
        EXPECT_EQ(db.GetNode(section.GetId()).Type, NodeContentFile);
        EXPECT_EQ(db.GetFileName(section.GetId()), name);
        // The section's content is byte for byte the fixture, kept as an ordinary file.
        EXPECT_EQ(ReadBytes(section.GetContentPath()), ReadBytes(kFixtures / name));
    }
}

}  // namespace
