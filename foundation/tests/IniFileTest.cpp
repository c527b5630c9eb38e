/*
 * Checks CIniFile against files written into a temporary folder. Reads follow profile rules:
 * section and key names match without case, values are trimmed, one pair of matching quotes is
 * stripped, and the first match wins. Writes change only the affected line or append keys and
 * sections, and deletes remove lines. Names or values that would break the layout are refused
 * before the file changes. Values are passed as UTF-8 and stored as CP936. Further tests cover
 * failed writes, several keys in one write, permissions and concurrent writers.
 */
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

// One sample holds the tricky cases. It has a comment, trailing blanks, quotes, an unbalanced
// quote, an empty value, an indented key, a line without '=', a key repeated in other case, a
// bracketed name with spaces, an LF-only line, and a second header for the same section.
const std::string kSample = "; settings of the suite\r\n"
                            "[Course]\r\n"
                            "Name = " +
                            ToCp936("计算机网络") +
                            "  \r\n"
                            "Path=\"C:\\Course\\\"\r\n"
                            "Quoted=' x '\r\n"
                            "Half=\"x\r\n"
                            "Empty=\r\n"
                            "  Indented  =  v  \r\n"
                            "NoEquals\r\n"
                            "name=second\r\n"
                            "\r\n"
                            "[ Template ]\r\n"
                            "Name=Blue\n"
                            "[course]\r\n"
                            "Extra=shadowed\r\n";

}  // namespace

TEST(IniFile, ReadsWithProfileSemantics)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp.Write("AppInfo.ini", kSample));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Course", "Name", "计算机网络"}, {"COURSE", "name", "计算机网络"}, {"Course", "Path", "C:\\Course\\"},
        {"Course", "Quoted", " x "},      {"Course", "Half", "\"x"},        {"Course", "Empty", ""},
        {"Course", "Indented", "v"},      {"template", "NAME", "Blue"},     {"Course", "Extra", "dflt"},
        {"Course", "NoEquals", "dflt"},   {"Missing", "Name", "dflt"},
    };
    // "Name" wins over the later "name". Quotes are stripped only when both ends match, so Half
    // keeps its quote. Extra sits under the repeated header and is never found. A line without '='
    // is not a key.
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetIniValue(c.section, c.key, "dflt"), c.value) << c.section << "/" << c.key;
    // The default value is trimmed of trailing blanks too.
    EXPECT_EQ(ini.GetIniValue("Missing", "x", "with blanks  "), "with blanks");
    // Section names are trimmed, and a repeated section is listed once.
    EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"Course", "Template"}));
    // Keys come in file order from the first matching section only, without the duplicate "name"
    // or the line lacking '='.
    EXPECT_EQ(ini.GetKeyNames("course"),
              (std::vector<std::string>{"Name", "Path", "Quoted", "Half", "Empty", "Indented"}));
    EXPECT_TRUE(ini.HasKey("course", "EMPTY"));
    EXPECT_FALSE(ini.HasKey("course", "Extra"));
}

TEST(IniFile, MissingFileGivesDefaults)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp / "none.ini");
    // A missing file is not an error; every lookup returns its default.
    EXPECT_EQ(ini.GetIniValue("a", "b", "c"), "c");
    EXPECT_EQ(ini.GetIniInt("a", "b", 180000), 180000);
    EXPECT_TRUE(ini.GetSectionNames().empty());
}

TEST(IniFile, LongValuesComeBackWhole)
{
    Testing::CTempFolder temp;
    const std::string value(300, 'v');
    CIniFile ini(temp.Write("a.ini", "[s]\r\nk=" + value + "\r\n"));
    // Values are not cut at a fixed length.
    EXPECT_EQ(ini.GetIniValue("s", "k"), value);
}

TEST(IniFile, Integers)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp.Write("a.ini", "[s]\r\nn= 42 \r\nm=12abc\r\nx=abc\r\nneg=-3\r\n"));
    // The leading integer is parsed after trimming, so "12abc" gives 12 and "abc" gives 0. The
    // default is used only when the key is absent.
    EXPECT_EQ(ini.GetIniInt("s", "n", 7), 42);
    EXPECT_EQ(ini.GetIniInt("s", "m", 7), 12);
    EXPECT_EQ(ini.GetIniInt("s", "x", 7), 0);
    EXPECT_EQ(ini.GetIniInt("s", "neg", 7), -3);
    EXPECT_EQ(ini.GetIniInt("s", "none", 7), 7);
}

TEST(IniFile, WriteUpdatesTheLineInPlaceAndKeepsTheRest)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp.Write("p.ktp", kSample));
    // The line becomes "key=value" CRLF with the key spelled as in the file ("Name"), not as
    // passed. Every other byte, the header included, is kept.
    ini.WriteIniValue("COURSE", "name", "操作系统");
    std::string expected = kSample;
    const std::string oldLine = "Name = " + ToCp936("计算机网络") + "  \r\n";
    expected.replace(expected.find(oldLine), oldLine.size(), "Name=" + ToCp936("操作系统") + "\r\n");
    EXPECT_EQ(temp.Read("p.ktp"), expected);
    EXPECT_EQ(ini.GetIniValue("Course", "Name"), "操作系统");

    // A line that ended with LF alone gets CR LF when it is rewritten.
    ini.WriteIniValue("Template", "Name", "Green");
    EXPECT_NE(temp.Read("p.ktp").find("[ Template ]\r\nName=Green\r\n[course]"), std::string::npos);
}

TEST(IniFile, WriteAddsKeysAndSections)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp.Write("p.ini", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2"));
    // A new key goes after the last key of its section, ahead of the blank line. A new section is
    // appended after a blank line, and a file ending without a newline gets CR LF first.
    ini.WriteIniValue("a", "New", "n");
    ini.WriteIniValue("b", "Z", "z");
    ini.WriteIniValue("C", "k", "v");
    EXPECT_EQ(temp.Read("p.ini"), "[A]\r\nx=1\r\nNew=n\r\n\r\n[B]\r\ny=2\r\nZ=z\r\n\r\n[C]\r\nk=v\r\n");

    CIniFile fresh(temp / "new.ini");
    // A missing file is created with the section on its first line and no leading blank line.
    fresh.WriteIniValue("Course", "Name", "课程");
    fresh.WriteIniInt("Course", "Id", 12);
    EXPECT_EQ(temp.Read("new.ini"), "[Course]\r\nName=" + ToCp936("课程") + "\r\nId=12\r\n");
}

TEST(IniFile, DeletesKeysAndSections)
{
    Testing::CTempFolder temp;
    const std::string text = "[A]\r\nx=1\r\ny=2\r\n; note\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n";
    CIniFile ini(temp.Write("p.ini", text));
    // Only the key's line is removed.
    ini.DeleteIniKey("a", "X");
    EXPECT_EQ(temp.Read("p.ini"), "[A]\r\ny=2\r\n; note\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    // The section's header and its lines up to the next header go. The comment before [B] counts
    // as part of [A] and stays.
    ini.DeleteIniSection("b");
    EXPECT_EQ(temp.Read("p.ini"), "[A]\r\ny=2\r\n; note\r\n[C]\r\nw=4\r\n");
    // Missing keys and sections are ignored, and the file stays byte for byte the same.
    ini.DeleteIniKey("A", "missing");
    ini.DeleteIniSection("missing");
    EXPECT_EQ(temp.Read("p.ini"), "[A]\r\ny=2\r\n; note\r\n[C]\r\nw=4\r\n");
}

TEST(IniFile, RefusesTextThatWouldBreakTheFile)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp.Write("p.ini", "[A]\r\nx=1\r\n"));
    struct Case {
        std::string section, key, value;
    } cases[] = {
        {"A", "x", "two\r\nlines"},
        {"A", "x", "line\n[Evil]"},
        {"A", "a\nb", "v"},
        {"A", "a=b", "v"},
        {"A", "", "v"},
        {"A", "[B]", "v"},
        {"A", " ;k", "v"},
        {"A", "#k", "v"},
        {"A", " k", "v"},
        {"A", "k ", "v"},
        {"A", "k\t", "v"},
        {"A", " ", "v"},
        {" A", "k", "v"},
        {"A ", "k", "v"},
        {"\tA", "k", "v"},
        {"A]x", "k", "v"},
        {"A\r", "k", "v"},
        {"", "k", "v"},
        {"A", "x", "a😀b"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(ini.WriteIniValue(c.section, c.key, c.value), CRunException)
            << "[" << c.section << "] " << c.key << "=" << c.value;
    // The file after all the refusals shows that each check runs before anything is written.
    EXPECT_EQ(temp.Read("p.ini"), "[A]\r\nx=1\r\n");
}

TEST(IniFile, NamesThatReadBackAreWrittenOnceAndFoundAgain)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp / "p.ini");
    // '#', ';', ']' and inner spaces are accepted inside names. Writing the same key twice updates
    // it in place, and lookup ignores case.
    for (const char* key : {"a#b", "k;x", "two words", "x]"}) {
        ini.WriteIniValue("S t", key, "1");
        ini.WriteIniValue("S t", key, "2");
        EXPECT_EQ(ini.GetIniValue("s T", key), "2") << key;
    }
    EXPECT_EQ(ini.GetSectionNames(), (std::vector<std::string>{"S t"}));
    EXPECT_EQ(ini.GetKeyNames("S t"), (std::vector<std::string>{"a#b", "k;x", "two words", "x]"}));
}

TEST(IniFile, FailedWriteLeavesTheOldFileWhole)
{
    Testing::CTempFolder temp;
    const std::string old = "[A]\r\nx=" + std::string(40, 'o') + "\r\n";
    CIniFile ini(temp.Write("p.ini", old));
    {
        // CFileSizeLimit caps file size at eight bytes over the old size, so writing the longer
        // content fails. The old file survives, and the temporary copy is removed.
        Testing::CFileSizeLimit limit(old.size() + 8);
        EXPECT_THROW(ini.WriteIniValue("A", "y", std::string(100, 'n')), File::CFileException);
    }
    EXPECT_EQ(temp.Read("p.ini"), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp.Path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

// Several keys set in one write of the file: each as a write of its own would set it, or none of
// them when one is refused.
TEST(IniFile, SeveralKeysAreWrittenAtOnceOrNotAtAll)
{
    Testing::CTempFolder temp;
    const std::string old = "; kept\r\n[Course]\r\nId=1\r\nName=x\r\n";
    CIniFile ini(temp.Write("p.ktp", old));
    // The second entry is refused, so the valid first entry is not applied either.
    EXPECT_THROW(ini.WriteIniValues({{"Course", "Id", "2"}, {"Template", "Name", "a\nb"}}), CRunException);
    EXPECT_EQ(temp.Read("p.ktp"), old);
    // Entries apply in order: "NAME" updates the existing Name line, and the new Template section
    // is appended after a blank line.
    ini.WriteIniValues({{"Course", "Id", "2"}, {"Template", "Name", "蓝天"}, {"course", "NAME", "物理"}});
    EXPECT_EQ(temp.Read("p.ktp"), "; kept\r\n[Course]\r\nId=2\r\nName=" + ToCp936("物理") +
                                      "\r\n\r\n[Template]\r\nName=" + ToCp936("蓝天") + "\r\n");
}

TEST(IniFile, WriteIntoMissingFolderFailsClearly)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp / "missing" / "p.ini");
    try {
        ini.WriteIniValue("A", "x", "1");
        FAIL();
    } catch (const File::CFileException& e) {
        // The error names the file it could not write.
        EXPECT_NE(std::string(e.what()).find("p.ini"), std::string::npos) << e.what();
    }
}

TEST(IniFile, WritesKeepPermissionsAndLeaveNoTemporaries)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp.Write("p.ini", "[A]\r\n"));
    ::chmod(ini.m_szFileName.c_str(), 0640);
    ini.WriteIniValue("A", "x", "1");
    struct stat st;
    ASSERT_EQ(::stat(ini.m_szFileName.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(IniFile, ConcurrentWritersLoseNoKey)
{
    Testing::CTempFolder temp;
    CIniFile ini(temp / "p.ini");
    std::vector<std::thread> threads;
    // Four threads write 20 keys each into their own section through one CIniFile. Each section
    // ending with 20 keys shows no write lost another thread's key.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ini, t] {
            for (int i = 0; i < 20; ++i)
                ini.WriteIniInt("S" + std::to_string(t), "k" + std::to_string(i), i);
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(ini.GetKeyNames("S" + std::to_string(t)).size(), 20u);
}
