/*
 * Checks how the SiteComposer command line is built and run, using a shell stub placed where the
 * program is expected that records the arguments it receives. The tests then cover a normal start,
 * a refused check and a program that cannot be started.
 */
#include "coursestudio/ComposeCommand.h"

#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class ComposeCommandTest : public testing::Test {
protected:
    // A stand-in SiteComposer that writes its arguments, one a line, next to itself.
    void WriteStub()
    {
        const fs::path stub = program / CComposeCommand::ComposerName;
        fs::create_directories(program);
        // The stub writes each argument on its own line into args.txt beside itself, so a path
        // split into several arguments would show as several lines.
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";
        // owner_all sets the execute bit; without it, starting the stub would fail.
        fs::permissions(stub, fs::perms::owner_all);
    }
    std::string Args() const
    {
        std::ifstream in(program / "args.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    Tamrovel::Testing::CTempFolder temp;
    fs::path program = temp.Path() / "程序";
    // A space, double quotes and non-ASCII names make any quoting or splitting of the path visible
    // in args.txt.
    fs::path project = temp.Path() / "课程 \"甲\"" / "物理.tvk";
};

TEST_F(ComposeCommandTest, StartsTheComposerWithTheProjectAsOneArgument)
{
    WriteStub();
    int pumps = 0;
    bool verified = false;
    for (auto [format, tail] :
         {std::pair{CComposeCommand::Format::Html, "|H"}, std::pair{CComposeCommand::Format::Classroom, "|S"}}) {
        const auto argv = CComposeCommand::MakeComposerArgv(program, project, format);
        EXPECT_EQ(CComposeCommand::Run(
                      argv, [&] { return verified = true; }, [&] { ++pumps; }),
                  CComposeCommand::Result::Ended);
        // A single line holding the whole path plus the format's tail, such as "|H" for Html,
        // shows that the project reached the program as one argument.
        EXPECT_EQ(Args(), project.string() + tail + "\n");
    }
    EXPECT_TRUE(verified);
}

TEST_F(ComposeCommandTest, FailedCheckStartsNothingAndAMissingProgramIsReported)
{
    WriteStub();
    const auto argv = CComposeCommand::MakeComposerArgv(program, project, CComposeCommand::Format::Html);
    EXPECT_EQ(CComposeCommand::Run(argv, [] { return false; }, {}), CComposeCommand::Result::NotVerified);
    // When the check is refused, the stub never runs, so args.txt is never written.
    EXPECT_FALSE(fs::exists(program / "args.txt"));

    const auto missing = CComposeCommand::MakeComposerArgv(temp.Path() / "无", project, CComposeCommand::Format::Html);
    EXPECT_EQ(CComposeCommand::Run(missing, [] { return true; }, {}), CComposeCommand::Result::StartFailed);
    EXPECT_EQ(CComposeCommand::StartFailedText(missing), "无法启动SiteComposer！");
}

}  // namespace
