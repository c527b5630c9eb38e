// Files opened in their own program through the desktop's default applications, and the folder
// watch that keeps Book.Size current meanwhile. The desktop here is a private one: its only
// program for text files is a script of the test.

#include "coursestore/FileType.h"
#include "coursestore/FolderWatch.h"
#include "coursestore/NodeFile.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path g_desktop;

// Sets up the private desktop before GIO first reads it.
class CDesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_desktop = fs::temp_directory_path() / ("suite-desktop-" + std::to_string(getpid()));
        fs::create_directories(g_desktop / "data/applications");
        fs::create_directories(g_desktop / "config");
        const fs::path editor = MakeFile(g_desktop / "editor.sh", "#!/bin/sh\n"
                                                                  "printf '%s' \"$1\" > \"" +
                                                                      (g_desktop / "opened.txt").string() +
                                                                      "\"\n"
                                                                      "printf ' edited' >> \"$1\"\n");
        fs::permissions(editor, fs::perms::owner_all);
        MakeFile(g_desktop / "data/applications/suite-test-editor.desktop",
                 "[Desktop Entry]\nType=Application\nName=Suite Test Editor\nExec=" + editor.string() +
                     " %f\nMimeType=text/plain;\nNoDisplay=true\n");
        MakeFile(g_desktop / "config/mimeapps.list", "[Default Applications]\ntext/plain=suite-test-editor.desktop\n");
        setenv("XDG_DATA_HOME", (g_desktop / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (g_desktop / "config").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(g_desktop, ec);
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new CDesktopEnvironment);

// Polls until the condition holds (false after 20 s).
template <class Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 400; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

}  // namespace

TEST(FileType, TypesFromTheDesktop)
{
    EXPECT_EQ(Tamrovel::GetFileTypeKey(".txt"), "text/plain");
    EXPECT_FALSE(Tamrovel::GetFileTypeName(".txt").empty());
    EXPECT_NE(Tamrovel::GetEditCommand(".txt").find("editor.sh"), std::string::npos);
    EXPECT_EQ(Tamrovel::GetFileTypeKey(""), "");
}

TEST(FolderWatch, ReportsChangesBelowTheFolderAndEndsWithIt)
{
    CTempFolder temp;
    const fs::path folder = temp / "N5";
    fs::create_directories(folder / "res");
    std::atomic<int> changes{0};
    Tamrovel::CFolderWatch watch(folder, [&] { ++changes; });
    ASSERT_TRUE(Eventually([&] {
        MakeFile(folder / "a.txt", "a");
        return changes > 0;
    }));
    const int before = changes;
    MakeFile(folder / "res/p.png", "p");
    EXPECT_TRUE(Eventually([&] { return changes > before; }));
    // A folder made after the watch began is watched too, from the report of its making on.
    const int beforeFolder = changes;
    fs::create_directories(folder / "later");
    ASSERT_TRUE(Eventually([&] { return changes > beforeFolder; }));
    const int seen = changes;
    MakeFile(folder / "later/b.txt", "b");
    EXPECT_TRUE(Eventually([&] { return changes > seen; }));

    fs::remove_all(folder);
    EXPECT_TRUE(Eventually([&] { return !watch.IsRunning(); }));
}

TEST(FolderWatch, StopEndsAQuietWatchAndAMissingFolderIsNoWatch)
{
    CTempFolder temp;
    Tamrovel::CFolderWatch quiet(temp.Path(), [] {});
    quiet.Stop();
    EXPECT_FALSE(quiet.IsRunning());
    Tamrovel::CFolderWatch missing(temp / "missing", [] {});
    EXPECT_TRUE(Eventually([&] { return !missing.IsRunning(); }));
}

TEST(OutsideEdit, SavingInTheOutsideProgramUpdatesTheSize)
{
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("文件");
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.strOutsideFile = MakeFile(course / "in/notes.txt", "notes").string();
    section.CreateContent(param);
    ASSERT_EQ(course.GetDatabase().GetFieldValue(section.GetId(), "Size").ToDouble(), 5.0);

    section.EditWithOutsideProgram();
    EXPECT_TRUE(section.IsWatching());
    ASSERT_TRUE(Eventually([&] { return ReadBytes(g_desktop / "opened.txt") == section.GetContentPath(); }));
    // The watch only reports; the size is stored here, on the course's own thread.
    ASSERT_TRUE(Eventually([&] {
        for (int id : course.TakeChangedNodes())
            CNodeFile::UpdateNodeSize(course, id);
        return course.GetDatabase().GetFieldValue(section.GetId(), "Size").ToDouble() == 12.0;
    }));

    // A change in a sub-folder counts as well; the second edit (" edited" again) starts no second watch.
    section.EditWithOutsideProgram();
    MakeFile(section.GetFolder() / "pictures/a.png", "png");
    EXPECT_TRUE(Eventually([&] {
        for (int id : course.TakeChangedNodes())
            CNodeFile::UpdateNodeSize(course, id);
        return course.GetDatabase().GetFieldValue(section.GetId(), "Size").ToDouble() == 22.0;
    }));
    EXPECT_TRUE(section.IsWatching());

    EXPECT_TRUE(section.Delete());
    EXPECT_FALSE(section.IsWatching());
}

TEST(OutsideEdit, FileWithoutAnyProgramStillGetsItsWatch)
{
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("文件");
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.strOutsideFile = MakeFile(course / "in/data.suite-unknown-type", std::string("\0\1\2\3", 4)).string();
    section.CreateContent(param);
    EXPECT_FALSE(Tamrovel::OpenWithEditor(section.GetContentPath()));
    section.EditWithOutsideProgram();
    EXPECT_TRUE(section.IsWatching());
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
    EXPECT_TRUE(Eventually([&] { return ReadBytes(g_desktop / "opened.txt") == text.string(); }));
}
