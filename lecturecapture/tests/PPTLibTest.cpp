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
#include "support/RecorderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

TEST(RecorderSlides, SlideFileKinds)
{
    Testing::CTempFolder temp;
    for (const char* name : {"lesson.PPS", "lesson.ppt", "lesson.pptx", "lesson.PPSX"})
        EXPECT_TRUE(PPTLib::IsValidSlideFile(temp / name)) << name;
    EXPECT_FALSE(PPTLib::IsValidSlideFile(temp / "lesson.docx"));
    temp.Write("lesson.htm", "<html></html>");
    temp.Write("lesson.files/pres.xml", "<xml/>");
    temp.Write("lesson.files/fullscreen.htm", "");
    EXPECT_FALSE(PPTLib::IsValidSlideFile(temp / "lesson.htm"));
    temp.Write("lesson.files/frame.htm", "");
    EXPECT_TRUE(PPTLib::IsValidSlideFile(temp / "lesson.htm"));
    EXPECT_TRUE(PPTLib::IsHtmlFile("a/b.HTML"));
    EXPECT_FALSE(PPTLib::IsHtmlFile("a/b.txt"));
    EXPECT_EQ(PPTLib::GetFilesFolder("/a/show.htm"), "/a/show.files");
    for (const char* bad : {"it's.htm", "a\"b.htm", "a\\b.htm", "a;b.htm", "a\nb.htm", ""})
        EXPECT_FALSE(PPTLib::IsSafePageName(bad)) << bad;
    EXPECT_TRUE(PPTLib::IsSafePageName("slide0001.htm"));
}

TEST(RecorderSlides, TitlesFromTheOutlineAndCustomCaptions)
{
    Testing::CTempFolder temp;
    const fs::path show = Testing::MakeSavedShow(temp.Path(), "s", {"一", "两行\n标题", "", "&<amp>", "五"});
    const fs::path folder = PPTLib::GetFilesFolder(show);
    EXPECT_EQ(PPTLib::ReadSlideList(folder).size(), 5u);
    EXPECT_EQ(PPTLib::ReadSlideTitles(folder),
              (std::vector<std::string>{"1 一", "2 两行 标题", "3 幻灯片3", "4 &<amp>", "5 五"}));

    const fs::path pcl = folder / "TamroCustomPPTCaption.pcl";
    CCustomPPTCaption::AddCustomCaption(pcl, 0, "1 首页");
    CCustomPPTCaption::AddCustomCaption(pcl, 2, "3 Summary");
    CCustomPPTCaption::AddCustomCaption(pcl, 0, "1 封面\r\n");
    EXPECT_EQ(File::ReadWholeFile(pcl), ToCp936(" 0 \a1 封面  \n 2 \a3 Summary\n"));
    // Lines for slides that do not exist, with two BEL, or without a number are ignored.
    File::SaveTextFile(pcl, File::ReadWholeFile(pcl) + " 9 \ax\n 1 \ay\az\nabc \aq\n\n");
    EXPECT_EQ(PPTLib::ReadSlideTitles(folder),
              (std::vector<std::string>{"1 封面", "2 两行 标题", "3 Summary", "4 &<amp>", "5 五"}));
    std::vector<std::string> none = {"a"};
    CCustomPPTCaption::UpdateList(folder / "missing.pcl", none);
    EXPECT_EQ(none, (std::vector<std::string>{"a"}));
}

// A show saved in UTF-8 without declarations, as a Linux tool saves it, gives its titles as they
// are, and the project's copy of its pages is marked to read as UTF-8 wherever it is shown.
TEST(RecorderSlides, AShowSavedInUtf8WithoutDeclarationsReadsRightAndItsCopyIsMarked)
{
    Testing::CTempFolder temp;
    const fs::path show = Testing::MakeSavedShow(temp.Path(), "s", {"第一章", "绪论"});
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
        EXPECT_EQ(bytes.rfind(kUtf8Mark, 0) == 0, beyondAscii) << page;
        marked += beyondAscii ? 1 : 0;
    }
    EXPECT_GT(marked, 0u);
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
    ps.ConvertPPTToHtm();
    const fs::path folder = ps.GetPPTHtmFolder();
    EXPECT_EQ(PPTLib::ReadSlideList(folder), (std::vector<std::string>{"slide0001.htm", "slide0002.htm", "slide0003.htm",
                                                                       "slide0004.htm", "slide0005.htm"}));
    EXPECT_EQ(PPTLib::ReadSlideTitles(folder),
              (std::vector<std::string>{"1 课程简介", "2 第一章 网络基础", "3 两行 标题", "4 Summary", "5 谢谢"}));
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(fs::is_regular_file(folder / FormatText("slide%04d.png", i))) << i;
    EXPECT_NE(File::ReadWholeFile(folder / "script.js").find("function HasInternalAnimation()"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "project/temp.files"));
    EXPECT_FALSE(fs::exists(temp / "project/temp.htm"));
}

TEST(RecorderSlides, TitlesOfDecksTheTitleReaderDoesNotUnderstandComeFromLibreOffice)
{
    Testing::UseBuildProgramFolder();
    Testing::CTempFolder temp;
    const fs::path pptx = Testing::MakeDeck(temp.Path(), "newer", {"新格式", "第二页"}, "pptx");
    ASSERT_FALSE(pptx.empty());
    // A newer deck saved under the old extension: LibreOffice still opens it.
    const fs::path deck = temp / "newer.ppt";
    fs::rename(pptx, deck);
    EXPECT_FALSE(ReadPptSlideTitles(deck));
    ASSERT_TRUE(PPTLib::SavePresentationAsHtml(deck, temp / "out/temp.htm"));
    EXPECT_EQ(PPTLib::ReadSlideTitles(temp / "out/temp.files"), (std::vector<std::string>{"1 新格式", "2 第二页"}));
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
    for (size_t cut = 0; cut < bytes.size(); cut += 997)
        ParsePptSlideTitles(std::string_view(bytes).substr(0, cut));
    std::string scrambled = bytes;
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
    auto put32 = [](std::string& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    deck.resize((deck.size() + 511) / 512 * 512);
    const uint32_t first = static_cast<uint32_t>(deck.size() / 512 - 1), count = first + 1;
    for (uint32_t sector = first; sector < first + count; ++sector) {
        std::string difat(512, '\0');
        for (size_t at = 0; at < 508; at += 4)
            put32(difat, at, entry);
        put32(difat, 508, sector + 1 < first + count ? sector + 1 : loops ? first : 0xFFFFFFFE);
        deck += difat;
    }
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
        changed.replace(at, stored.size(), c.units);
        const auto titles = ParsePptSlideTitles(changed);
        ASSERT_TRUE(titles) << c.name;
        ASSERT_EQ(titles->size(), 3u) << c.name;
        EXPECT_EQ((*titles)[1], c.title) << c.name;
        EXPECT_TRUE(IsValidUtf8((*titles)[1])) << c.name;
    }
}
