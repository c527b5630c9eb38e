// File types and their programs through the desktop's default applications. The desktop here is
// a private one: its only program for text files is a script of the kit.

#include "desktop/FileType.h"
#include "support/PrivateDesktop.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(NewPrivateDesktop());

}  // namespace

TEST(FileType, TypesFromTheDesktop)
{
    EXPECT_EQ(Tamrovel::GetFileTypeKey(".txt"), "text/plain");
    EXPECT_FALSE(Tamrovel::GetFileTypeName(".txt").empty());
    EXPECT_NE(Tamrovel::GetEditCommand(".txt").find("editor.sh"), std::string::npos);
    EXPECT_EQ(Tamrovel::GetFileTypeKey(""), "");
}

// Every file has a kind to show: an extension two types claim gives the first, one nobody claims
// gives what the file holds.
TEST(FileType, EveryFileHasAKind)
{
    CTempFolder temp;
    temp.Write("讲义.doc", FakeOfficeBytes());
    temp.Write("notes.unknownkind", "plain words\n");
    temp.Write("data.unknownkind2", std::string("\x00\x01\x02\xFF", 4));
    for (const char* name : {"讲义.doc", "notes.unknownkind", "data.unknownkind2"})
        EXPECT_FALSE(Tamrovel::GetFileKindName(temp / name).empty()) << name;
    EXPECT_EQ(Tamrovel::GetFileTypeKey(".doc"), "application/msword");
    EXPECT_EQ(Tamrovel::GetFileKindName(temp / "notes.unknownkind"), Tamrovel::GetFileTypeName(".txt"));
}

namespace {

// Answers with a set command line and notes each file it was asked about.
class CFakeChooser : public Tamrovel::IOpenWithChooser {
public:
    CFakeChooser() { Tamrovel::SetOpenWithChooser(this); }
    ~CFakeChooser() override { Tamrovel::SetOpenWithChooser(nullptr); }
    std::string ChooseProgram(const fs::path& file, const std::string&) override
    {
        asked.push_back(file);
        return commandLine;
    }
    std::string commandLine;
    std::vector<fs::path> asked;
};

}  // namespace

TEST(OpenWith, CommandLinesOfTheDesktopBecomeArgv)
{
    const fs::path file = "/tmp/a b/it's.doc";
    const struct {
        const char* line;
        std::vector<std::string> argv;
    } cases[] = {
        {"editor %f", {"editor", file.string()}},
        {"editor --open=%u -x", {"editor", "--open=" + file.string(), "-x"}},
        {"'my editor' \"--title=a b\" %U %i %%", {"my editor", "--title=a b", file.string(), "%"}},
        {"editor", {"editor", file.string()}},
        {"editor 'unclosed", {}},
        {"", {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Tamrovel::CommandLineArgv(test.line, file), test.argv) << test.line;
}

TEST(OpenWith, WithoutAProgramTheChooserIsAskedAndItsChoiceStartsByArgv)
{
    CTempFolder temp;
    fs::create_directories(temp / "out");
    // Quotes, blanks and shell syntax in the name reach the program as one argument, untouched.
    const fs::path file = MakeFile(temp / "it's a \"file\" $(touch pwned) ;.suite-unknown-type",
                                   std::string("\0\1\2\3", 4));
    CFakeChooser chooser;
    chooser.commandLine = "cp %f " + (temp / "out").string();
    EXPECT_TRUE(Tamrovel::OpenWithEditor(file));
    EXPECT_EQ(chooser.asked, std::vector<fs::path>{file});
    EXPECT_TRUE(Eventually([&] { return ReadBytes(temp / "out" / file.filename()) == std::string("\0\1\2\3", 4); }));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(temp / "pwned"));

    // Choosing nothing starts nothing; a type with a program never asks.
    chooser.commandLine.clear();
    EXPECT_FALSE(Tamrovel::OpenWithEditor(file));
    EXPECT_EQ(chooser.asked.size(), 2u);
    const fs::path text = MakeFile(temp / "notes.txt", "notes");
    EXPECT_TRUE(Tamrovel::OpenWithEditor(text));
    EXPECT_EQ(chooser.asked.size(), 2u);
    EXPECT_TRUE(Eventually([&] { return ReadBytes(PrivateDesktop() / "opened.txt") == text.string(); }));
}

TEST(OpenWith, AWebAddressGoesToTheSchemesProgramAsOneArgument)
{
    const std::string url = "https://example.org/a b?x=1&y='2'#$(touch pwned)";
    EXPECT_TRUE(Tamrovel::OpenWebAddress(url));
    EXPECT_TRUE(Eventually([&] { return ReadBytes(PrivateDesktop() / "browsed.txt") == url; }));
    EXPECT_FALSE(fs::exists("pwned"));
    // A scheme without a program starts nothing.
    EXPECT_FALSE(Tamrovel::OpenWebAddress("suite-unknown-scheme:x"));
    EXPECT_FALSE(Tamrovel::OpenWebAddress("no scheme at all"));
}
