// The finish page of a classroom package: the connect wizard's result stored in the project,
// MirrorAgent started with its argument and the password digest on its standard input (never on
// its command line), fields holding "|" refused, a failed start reported.
#include "support/AgentStub.h"
#include "support/ComposeCourse.h"

#include "sitecomposer/FinishPageLogic.h"

#include "coursestore/CourseProjectFile.h"
#include "foundation/MD5Digest.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Holds the wizard logic and the three page logics that a finish page is built from, all for one
// project opened with the "|S" argument. C++ constructs members in declaration order, so keeping
// wizard first among the fields below lets html, dest and progress be built from a wizard that
// already exists.
struct ClassroomRun {
    ClassroomRun(const fs::path& project, const fs::path& program, const fs::path& target)
        : wizard(Line(project.string() + "|S"), program, program / "Projects"),
          html(wizard),
          dest(wizard),
          progress(wizard, nullptr)
    {
        // The finish page reads the package target from here, and the agent's argument line
        // expects Ini.ktp directly below it.
        dest.m_strDestDir = target.string();
        // This marks the run as a package already composed, so the finish page shows and ticks the
        // sync box.
        progress.m_bSuccess = true;
    }
    static ComposeCommandLine Line(const std::string& arg)
    {
        ComposeCommandLine line;
        // Because this is EXPECT and not ASSERT, a failed parse is recorded, but the line is still
        // returned.
        EXPECT_TRUE(line.Parse(arg));
        return line;
    }
    // Each call gives a fresh finish page over the same wizard and pages, so what one Finish
    // stores in the project is read by the next.
    CFinishPageLogic Finish() { return CFinishPageLogic(wizard, progress, html, dest); }

    CCompilerWizardLogic wizard;
    CBookHtmlSettingPageLogic html;
    CSelectDestDirPageLogic dest;
    CProgressPageLogic progress;
};

class FinishClassroomTest : public ::testing::Test {
protected:
    // The course gets course number 42 and no sections. The agent stub is written into temp, which
    // each ClassroomRun passes as the program folder; the stub leaves agent-args.txt and
    // agent-stdin.txt there.
    void SetUp() override
    {
        CCourseBuilder course(temp / "课程", "课程网站", {42, "课程", "王老师"});
        course.Close();
        project = course.ProjectPath();
        WriteAgentStub(temp.Path());
    }

    CTempFolder temp;
    fs::path project;
};

TEST(SyncCommandLine, FieldsInOrder)
{
    // The fields are joined with "|" in the order they are given, with no quoting, so spaces pass
    // through unchanged.
    EXPECT_EQ(SyncCommandLine("http://s/", "/p/Ini.ktp", 0, "王 老师", "-", 7), "http://s/|/p/Ini.ktp|0|王 老师|-|7");
}

TEST_F(FinishClassroomTest, ConnectedRunStartsMirrorAgentWithTheDigestOnItsInput)
{
    ClassroomRun run(project, temp.Path(), temp / "包");
    CFinishPageLogic finish = run.Finish();
    const auto shown = finish.OnSetActive();
    EXPECT_TRUE(shown.SyncShown);
    EXPECT_TRUE(shown.SyncChecked);
    EXPECT_FALSE(shown.ViewButtonShown);

    std::pair<std::string, std::string> offered;
    // The connector stands in for the connect wizard. It records the server and user the page
    // offers, then returns server, user, password and course number 101.
    finish.SetConnector([&](const std::string& server, const std::string& user) {
        offered = {server, user};
        return std::optional<ConnectResult>(ConnectResult{"http://127.0.0.1:9/", "王 老师", "秘密 pass", 101});
    });
    // A false message means Finish has nothing to show.
    EXPECT_FALSE(finish.Finish(true));
    EXPECT_TRUE(finish.Succeeded());
    // A project without stored server offers "http://".
    EXPECT_EQ(offered, std::make_pair(std::string("http://"), std::string()));

    // The digest is taken over the CP936 bytes of the password, not its UTF-8 bytes.
    const std::string digest = Tamrovel::MD5HexOfBytes(Tamrovel::ToCp936("秘密 pass"));
    // WaitForFile is used because the stub writes this file from the process that Finish starts.
    EXPECT_EQ(WaitForFile(temp / "agent-stdin.txt"), digest + "\n");
    const std::string args = ReadBytes(temp / "agent-args.txt");
    EXPECT_EQ(args, "http://127.0.0.1:9/|" + (temp / "包" / "Ini.ktp").string() + "|0|王 老师|-|101\n");
    EXPECT_EQ(args.find(digest), std::string::npos);

    // The next connect wizard offers what was entered.
    CCourseProjectFile stored;
    stored.SetFileName(project);
    ASSERT_TRUE(stored.Read());
    EXPECT_EQ(stored.GetSynchroServer(), "http://127.0.0.1:9/");
    EXPECT_EQ(stored.GetSynchroUserName(), "王 老师");
    CFinishPageLogic again = run.Finish();
    again.SetConnector([&](const std::string& server, const std::string& user) {
        offered = {server, user};
        return std::optional<ConnectResult>();
    });
    // With the earlier argument file removed, a connector that returns no result must leave no new
    // one behind.
    fs::remove(temp / "agent-args.txt");
    EXPECT_FALSE(again.Finish(true));
    EXPECT_EQ(offered, std::make_pair(std::string("http://127.0.0.1:9/"), std::string("王 老师")));
    EXPECT_FALSE(fs::exists(temp / "agent-args.txt"));
}

TEST_F(FinishClassroomTest, RefusalsAndFailedStart)
{
    ClassroomRun run(project, temp.Path(), temp / "包");
    // Unticked: no wizard, nothing started.
    CFinishPageLogic unticked = run.Finish();
    bool asked = false;
    unticked.SetConnector([&](const std::string&, const std::string&) {
        asked = true;
        return std::optional<ConnectResult>();
    });
    EXPECT_FALSE(unticked.Finish(false));
    EXPECT_FALSE(asked);

    // A "|" in a field would shift MirrorAgent's fields.
    for (const ConnectResult& bad :
         {ConnectResult{"http://a|b/", "u", "p", 1}, ConnectResult{"http://a/", "u|v", "p", 1}}) {
        CFinishPageLogic finish = run.Finish();
        finish.SetConnector([&](const std::string&, const std::string&) { return std::optional<ConnectResult>(bad); });
        bool started = false;
        // The launcher records a start, so any start would show in started even though the bad
        // field was refused earlier.
        finish.SetInputLauncher([&](const std::vector<std::string>&, const std::string&) { return started = true; });
        const Tamrovel::Message message = finish.Finish(true);
        EXPECT_NE(message.text.find("“|”"), std::string::npos) << message.text;
        EXPECT_FALSE(started);
        EXPECT_FALSE(finish.Succeeded());
    }

    // No MirrorAgent in the program folder: the failed start is said.
    ClassroomRun nowhere(project, temp / "nowhere", temp / "包");
    CFinishPageLogic finish = nowhere.Finish();
    finish.SetConnector([](const std::string&, const std::string&) {
        return std::optional<ConnectResult>(ConnectResult{"http://a/", "u", "p", 1});
    });
    EXPECT_NE(finish.Finish(true).text.find("MirrorAgent"), std::string::npos);
    EXPECT_FALSE(finish.Succeeded());
}

}  // namespace
