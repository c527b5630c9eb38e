// One LibreOffice conversion with stand-in programs: the command line, where the converted file is
// looked for, and each way a conversion can end.

#include "desktop/OfficeRun.h"
#include "foundation/ThreadTask.h"
#include "foundation/UrlEncoding.h"
#include "support/StandInProgram.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;
using namespace Tamrovel;
using End = OfficeConvertResult::End;

namespace {

// A stand-in office program in folder that writes its arguments to folder/args.txt and runs body
// with $out set to the --outdir value.
std::string StandIn(const fs::path& folder, const std::string& body)
{
    // The loop shifts arguments off until --outdir, so $2 is the output folder the converter
    // passed, and the body writes its file there.
    return MakeStandInProgram(folder / "office.sh", folder / "args.txt",
                              "while [ \"$1\" != --outdir ]; do shift; done\nout=$2\n" + body);
}

}  // namespace

TEST(OfficeRun, EachWayAConversionEnds)
{
    // With two lines of messages, the reason is the Error line, not the later one. An empty file
    // fails with exit code 0, and a file left by a run that exits 3 still fails and keeps 3. A
    // timeout leaves ExitCode at -1.
    const struct {
        const char* what;
        std::string body;
        End ending;
        int exitCode;
        const char* reason;
    } cases[] = {
        {"converted", "echo doc > \"$out/page.doc\"\n", End::Converted, 0, ""},
        {"no file", "echo 'Error: source file could not be loaded'\necho 'javaldx: no Java'\n", End::Failed, 0,
         "Error: source file could not be loaded"},
        {"an empty file", ": > \"$out/page.doc\"\n", End::Failed, 0, ""},
        {"a failure", "echo doc > \"$out/page.doc\"\nexit 3\n", End::Failed, 3, ""},
        {"out of time", "sleep 60\n", End::TimedOut, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder temp;
        const fs::path input = MakeFile(temp / "in" / "page.html", "<p>x</p>");
        OfficeConvertJob job(input, "doc:MS Word 97", temp / "work");
        job.InFilter = "HTML (StarWriter)";
        job.Program = StandIn(temp.Path(), c.body);
        // Only the stand-in that never ends meets the short limit; the others get room on a busy machine.
        const auto limit = c.ending == End::TimedOut ? std::chrono::seconds(2) : std::chrono::seconds(120);
        const OfficeConvertResult run = RunOfficeConvert(job, limit);
        EXPECT_EQ(run.Ending, c.ending);
        EXPECT_EQ(run.ExitCode, c.exitCode);
        EXPECT_EQ(run.Reason, c.reason);
        // The converted file is looked for in work/out under the input's stem, with the part of
        // the format before the colon as its extension: page.html with "doc:MS Word 97" gives
        // page.doc.
        EXPECT_EQ(run.Output, c.ending == End::Converted ? temp / "work/out/page.doc" : fs::path());
        const std::string args = ReadBytes(temp / "args.txt");
        const std::string profile = PathToFileUrl((temp / "work/profile").string());
        // The profile's file URL and --headless open the argument list, in that order.
        EXPECT_EQ(args.find("-env:UserInstallation=" + profile + "\n--headless\n"), 0u) << args;
        // Then come, in order: the input filter, --convert-to with the format, --outdir with
        // work/out, and the input's path last.
        EXPECT_NE(args.find("\n--infilter=HTML (StarWriter)\n--convert-to\ndoc:MS Word 97\n--outdir\n" +
                            (temp / "work/out").string() + "\n" + input.string() + "\n"),
                  std::string::npos)
            << args;
        // The profile with macros turned off is in place in every case, failures and the timeout
        // included.
        EXPECT_NE(ReadBytes(temp / "work/profile/user/registrymodifications.xcu").find("DisableMacrosExecution"),
                  std::string::npos);
    }
}

// A conversion on a job's worker ends with its program when the user cancels the job (the status
// box's Cancel), long before any time limit.
TEST(OfficeRun, ACancelledJobEndsItsConversion)
{
    // Cancel is called on this callback from another thread 300 ms in, and the conversion has to
    // notice it through the task.
    class CCallBack : public Win32::MFC::CThreadCallBackBasic {
    public:
        void OnStatus(const std::string&, int) override {}
    } callBack;
    CTempFolder temp;
    OfficeConvertJob job(MakeFile(temp / "in" / "page.html", "<p>x</p>"), "doc", temp / "work");
    job.Program = StandIn(temp.Path(), "sleep 60\n");
    const auto started = std::chrono::steady_clock::now();
    std::thread cancel([&callBack] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        callBack.Cancel();
    });
    OfficeConvertResult run;
    CThreadTask task;
    // RunOfficeConvert runs inside the task with callBack attached, and its result is kept in run
    // for the checks.
    task.Run(
        [&](CThreadTask&) {
            run = RunOfficeConvert(job, std::chrono::seconds(120));
            return run.Succeeded();
        },
        &callBack);
    cancel.join();
    EXPECT_EQ(task.GetState(), CThreadTask::stateCancelled);
    EXPECT_FALSE(run.Succeeded());
    // This is well under the 60-second sleep and the 120-second limit, so the program was ended,
    // not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST(OfficeRun, TheProfileCarriesTheBuildIdOfTheProgramsInstallation)
{
    CTempFolder temp;
    const fs::path input = MakeFile(temp / "deck.odp");
    // An installation's program folder, reached through a link in another folder as /usr/bin/soffice is.
    const fs::path program = StandIn(temp / "office/program", "echo x > \"$out/deck.pdf\"\n");
    // versionrc, with CRLF line ends, sits beside the program file. Its buildid value is what the
    // profile's extensions/buildid must hold in the first three cases.
    MakeFile(temp / "office/program/versionrc", "[Version]\r\nAllLanguages=en-US\r\nbuildid=77(Build:1)\r\n");
    fs::create_directories(temp / "bin");
    // bin/soffice is a link, so versionrc is found only if the link is followed into
    // office/program.
    fs::create_symlink(program, temp / "bin/soffice");
    const std::string oldPath = std::getenv("PATH");
    // A folder that does not exist comes first in PATH; the search must pass over it and find
    // bin/soffice.
    setenv("PATH", ("/no/such/folder:" + (temp / "bin").string() + ":" + oldPath).c_str(), 1);
    const struct {
        const char* what;
        std::string program;
        const char* buildId;
    } cases[] = {
        {"the program's own file", program, "77(Build:1)"},
        {"a link to it", (temp / "bin/soffice").string(), "77(Build:1)"},
        {"a name found in PATH", "soffice", "77(Build:1)"},
        {"a program without versionrc", StandIn(temp / "other", "echo x > \"$out/deck.pdf\"\n"), nullptr},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own work folder, so one case's profile cannot satisfy the next.
        const fs::path work = temp / ("work" + std::to_string(++index));
        OfficeConvertJob job(input, "pdf", work);
        job.Program = c.program;
        EXPECT_TRUE(RunOfficeConvert(job, std::chrono::seconds(120)).Succeeded());
        const fs::path buildId = work / "profile/user/extensions/buildid";
        // With no versionrc beside the program, no buildid file is written, yet the macro settings
        // still are.
        if (c.buildId)
            EXPECT_EQ(ReadBytes(buildId), c.buildId);
        else
            EXPECT_FALSE(fs::exists(buildId));
        EXPECT_NE(ReadBytes(work / "profile/user/registrymodifications.xcu").find("DisableMacrosExecution"),
                  std::string::npos);
    }
    setenv("PATH", oldPath.c_str(), 1);
}

TEST(OfficeRun, AMissingProgramOrWorkFolderEndsBeforeAnyRun)
{
    CTempFolder temp;
    const fs::path input = MakeFile(temp / "deck.odp");
    MakeFile(temp / "file");
    // A missing program ends as NotStarted. An empty work path, or one under a regular file where
    // no folder can be made, ends as NoWorkFolder.
    const struct {
        const char* what;
        fs::path work;
        std::string program;
        End ending;
    } cases[] = {
        {"no such program", temp / "work", "/no/such/office", End::NotStarted},
        {"no work folder", {}, DefaultOfficeProgram, End::NoWorkFolder},
        {"a work folder that cannot be made", temp / "file" / "work", DefaultOfficeProgram, End::NoWorkFolder},
    };
    for (const auto& c : cases) {
        OfficeConvertJob job(input, "pdf", c.work);
        job.Program = c.program;
        EXPECT_EQ(RunOfficeConvert(job, std::chrono::seconds(120)).Ending, c.ending) << c.what;
    }
}

TEST(OfficeRun, TwoConversionsRunAtOnce)
{
    CTempFolder temp;
    const fs::path input = MakeFile(temp / "deck.odp");
    // Each waits for the other's mark, so they finish only when both run at the same time.
    auto job = [&](const std::string& mine, const std::string& other, const std::string& format) {
        OfficeConvertJob result(input, format, temp / mine / "work");
        result.Program = StandIn(temp / mine, "touch \"" + (temp / (mine + ".mark")).string() + "\"\n" +
                                                  "while [ ! -e \"" + (temp / (other + ".mark")).string() +
                                                  "\" ]; do sleep 0.05; done\n" + "echo x > \"$out/deck." + format +
                                                  "\"\n");
        return result;
    };
    // a is started in the background by COfficeRun while b runs through the blocking
    // RunOfficeConvert. If Start waited for a to end, a would never see b's mark.
    COfficeRun titles;
    ASSERT_TRUE(titles.Start(job("a", "b", "fodp")));
    int pumped = 0;
    // The pump is called while the blocking call waits, so a count above zero shows it kept
    // pumping.
    const OfficeConvertResult pdf = RunOfficeConvert(job("b", "a", "pdf"), std::chrono::seconds(60), [&] { ++pumped; });
    EXPECT_TRUE(pdf.Succeeded());
    EXPECT_GT(pumped, 0);
    // a's result is collected after b has ended, and its output keeps its format, fodp, as the
    // extension.
    const OfficeConvertResult deck = titles.Wait(std::chrono::seconds(60));
    EXPECT_TRUE(deck.Succeeded());
    EXPECT_EQ(deck.Output, temp / "a/work/out/deck.fodp");
}
