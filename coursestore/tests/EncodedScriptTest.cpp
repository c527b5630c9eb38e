// ctest-labels: asf
#include "coursestore/EncodedScriptReader.h"
#include "coursestore/EncodedScriptWriter.h"
#include "coursestore/OutlineScript.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Testing::AsfFixtures;

namespace {

using Lists = std::pair<std::vector<std::string>, std::vector<std::string>>;  // main, pointer

// Returns the parsed main list as first and the pointer list as second.
Lists Parse(const std::string& bytes)
{
    Lists lists;
    CEncodedScriptReader::Parse(bytes, lists.first, lists.second);
    return lists;
}

std::string Trailer(size_t n)
{
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
}

// Returns the exception text, or "accepted" when parsing succeeds.
std::string ErrorOf(const std::string& bytes)
{
    try {
        Parse(bytes);
    } catch (const CRunException& e) {
        return e.what();
    }
    return "accepted";
}

}  // namespace

// Layout: the pointer part, then the main list converted to CP936, then a trailer holding only the
// main list's CP936 byte count.
TEST(EncodedScript, WritesTheRecorderLayoutByteForByte)
{
    const std::string bytes = CEncodedScriptWriter::Encode("ShowMouse(true);NavigateSlide('幻灯片2');", "(120, 88);");
    const std::string main = ToCp936("ShowMouse(true);NavigateSlide('幻灯片2');");
    EXPECT_EQ(bytes, "(120, 88);" + main + Trailer(main.size()));

    // Without pointer moves the file begins with the main list.
    EXPECT_EQ(CEncodedScriptWriter::Encode("SetScale(800, 600);", ""), "SetScale(800, 600);" + Trailer(19));
}

TEST(EncodedScript, ReadsBothListsBack)
{
    Testing::CTempFolder dir;
    std::filesystem::create_directories(dir / "CourseInfo");
    const std::vector<std::string> main = {"SetScale(800, 600)", "ShowMouse(true)", "ChangePage(\"ppt/fullscreen.htm\")",
                                           "SetMouseHotSpot(3, 4)", "NavigateSlide('第二页')"};
    const std::vector<std::string> pointer = {"MoveMouse(120, 88)", "MoveMouse(-1000, -1000)"};
    // Pointer items are written as "(x, y);" without the MoveMouse prefix, and the items
    // themselves carry no ';'.
    CEncodedScriptWriter::Write(CEncodedScriptReader::GetFilePath(dir.Path()), main, pointer);
    EXPECT_EQ(ReadBytes(dir / "CourseInfo/s.esf").substr(0, 30), "(120, 88);(-1000, -1000);SetSc");

    // The stale entries check that Read replaces the lists rather than appending to them.
    std::vector<std::string> mainBack = {"stale"}, pointerBack = {"stale"};
    CEncodedScriptReader::Read(dir.Path(), mainBack, pointerBack);
    EXPECT_EQ(mainBack, main);
    EXPECT_EQ(pointerBack, pointer);
}

TEST(EncodedScript, FindsTheFileWrittenInAnotherCase)
{
    Testing::CTempFolder dir;
    std::filesystem::create_directories(dir / "courseinfo");
    // Both the folder and the file name are in a different case from the one GetFilePath produces.
    WriteBytes(dir / "courseinfo/S.ESF", "A();" + Trailer(4));
    std::vector<std::string> mainList, pointerList;
    CEncodedScriptReader::Read(dir.Path(), mainList, pointerList);
    EXPECT_EQ(mainList, std::vector<std::string>{"A()"});
}

TEST(EncodedScript, SplitsItemsAsTheRecorderWroteThem)
{
    struct Case {
        const char* name;
        std::string bytes;
        Lists expected;
    };
    // The trailer decides where the main list begins. In the last case it counts the 21 bytes
    // "NavigateSlide('a,b');", so the first 7 bytes are the pointer part and the comma inside the
    // page name never splits an item.
    const std::vector<Case> cases = {
        {"nothing recorded", Trailer(0), {{}, {}}},
        {"empty pointer part", "A();B();" + Trailer(8), {{"A()", "B()"}, {}}},
        {"two separators in a row", "A();;B();" + Trailer(9), {{"A()", "", "B()"}, {}}},
        {"pointer part only", "(1, 2);(3, -4);" + Trailer(0), {{}, {"MoveMouse(1, 2)", "MoveMouse(3, -4)"}}},
        {"comma inside a page name",
         "(1, 2);NavigateSlide('a,b');" + Trailer(21),
         {{"NavigateSlide('a,b')"}, {"MoveMouse(1, 2)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.bytes), c.expected);
    }
}

TEST(EncodedScript, DamagedFilesAreReported)
{
    const std::string bad = "对不起，错误的文件格式！";
    // Empty input, and a single byte shorter than the trailer itself.
    EXPECT_EQ(ErrorOf(""), bad);
    EXPECT_EQ(ErrorOf("x"), bad);
    EXPECT_EQ(ErrorOf("A();" + Trailer(9)), bad) << "trailer longer than the file";
    EXPECT_EQ(ErrorOf("A();B()" + Trailer(7)), bad) << "last item without its separator";
    // A trailer of 4 leaves "A();" as the pointer part, which is not a coordinate pair.
    EXPECT_EQ(ErrorOf("A();B();" + Trailer(4)), bad) << "a command in the pointer part";

    // A main list past 65535 bytes written by a faulty recorder: its trailer counts only the rest.
    std::string main;
    while (main.size() <= 65535 + 100)
        main += "ShowMouse(true);";
    EXPECT_EQ(ErrorOf("(1, 2);" + main + Trailer(main.size() & 0xFFFF)), bad);

    Testing::CTempFolder dir;
    std::vector<std::string> m, p;
    std::filesystem::create_directories(dir / "CourseInfo");
    // Only a file with another name exists, so Read fails with the cannot-open message instead of
    // the format message.
    WriteBytes(dir / "CourseInfo/other.esf", "A();" + Trailer(4));
    try {
        CEncodedScriptReader::Read(dir.Path(), m, p);
        FAIL();
    } catch (const CRunException& e) {
        EXPECT_STREQ(e.what(), "对不起，无法打开视频文件！");
    }
}

TEST(EncodedScript, MainListTooLongForTheTrailerIsRefusedAndTheOldFileKept)
{
    Testing::CTempFolder dir;
    const auto file = dir / "s.esf";
    CEncodedScriptWriter::WriteLists(file, "A();", "");
    const std::string before = ReadBytes(file);

    // kMaxMainListBytes bytes plus the 2-byte trailer give 65537, so the limit is 65535. The two
    // extra bytes "y;" go past it, and the write is refused without touching the old file.
    std::string longest(CEncodedScriptWriter::kMaxMainListBytes - 1, 'x');
    longest += ';';
    EXPECT_EQ(CEncodedScriptWriter::Encode(longest, "").size(), 65537u);
    EXPECT_THROW(CEncodedScriptWriter::WriteLists(file, longest + "y;", ""), CRunException);
    EXPECT_EQ(ReadBytes(file), before);

    EXPECT_THROW(CEncodedScriptWriter::Write(file, {"A(';')"}, {}), CRunException) << "a separator inside an item";
    EXPECT_THROW(CEncodedScriptWriter::WriteLists(file, "A('😀');", ""), CRunException) << "text CP936 cannot hold";
    EXPECT_THROW(CEncodedScriptWriter::Write(file, {"A()"}, {"MoveMouse(1,2)"}), CRunException)
        << "a pointer item the reader would refuse";
    EXPECT_THROW(CEncodedScriptWriter::WriteLists(file, "A()", ""), CRunException) << "a list without its closing ;";
    EXPECT_EQ(ReadBytes(file), before);
}

// A marker's title written into the outline script in CP936 comes back whole, whatever it holds:
// what CP936 cannot hold travels as \u escapes, read back by the preview as by a script engine.
TEST(OutlineScript, TitlesComeBackWholeThroughTheCp936Script)
{
    struct Case {
        const char* name;
        std::string title;
        std::string written;  // between the quotes, UTF-8
    };
    const Case cases[] = {
        {"plain", "第一讲 绪论", "第一讲 绪论"},
        {"quotes and backslashes", "He said \"a\\b\"", "He said \\\"a\\\\b\\\""},
        {"beyond U+FFFF", "含\xF0\xA0\xAE\xB7字", "含\\uD842\\uDFB7字"},
        {"outside CP936 below U+FFFF", "\xE2\x98\x83 \xEF\xBF\xBD", "\\u2603 \\uFFFD"},
        {"control characters", "a\tb\rc", "a\\u0009b\\u000Dc"},
        // Its second byte in CP936 is a backslash, the first of an escape's in the bytes.
        {"a CP936 character ending in 0x5C before an escape", "淺\"\xF0\xA0\xAE\xB7", "淺\\\"\\uD842\\uDFB7"},
        {"text that looks like an escape", "\\u0041", "\\\\u0041"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round trip goes title, then escaped text, then CP936 bytes and back, then
        // OutlineTitleOf, and must give the title unchanged.
        EXPECT_EQ(OutlineScriptString(c.title), c.written);
        EXPECT_TRUE(FitsCp936(c.written));
        EXPECT_EQ(OutlineTitleOf(FromCp936(ToCp936(c.written))), c.title);
    }
}

// Scripts of older recorders escaped only the quote: a backslash before anything else is text.
// Escapes a script engine would not read as one character stay as they are.
TEST(OutlineScript, OtherBackslashesAreText)
{
    const struct {
        const char* written;
        const char* title;
    } cases[] = {
        {"C:\\new\\lesson", "C:\\new\\lesson"},
        {"\\u12", "\\u12"},
        {"\\uZZZZ", "\\uZZZZ"},
        {"half \\uD842 alone", "half \xEF\xBF\xBD alone"},
        {"low \\uDFB7 first", "low \xEF\xBF\xBD first"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutlineTitleOf(c.written), c.title) << c.written;
}
