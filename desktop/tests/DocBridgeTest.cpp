// The converter's own rules, with stand-in programs in place of LibreOffice.

#include "desktop/ChildProcess.h"
#include "desktop/DocBridge.h"
#include "support/TestFiles.h"

#include "foundation/tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <memory>
#include <optional>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

// Puts a script named soffice first in PATH for the life of the object.
class CFakeOffice {
public:
    // The script gets a #!/bin/sh first line and lives in a CTempFolder that is removed with the
    // object.
    explicit CFakeOffice(const std::string& body)
    {
        const fs::path script = MakeFile(m_folder / "soffice", "#!/bin/sh\n" + body);
        fs::permissions(script, fs::perms::owner_all);
        m_path.emplace("PATH", m_folder.Path().string() + ":" + std::getenv("PATH"));
    }
    fs::path operator/(const std::string& name) const { return m_folder / name; }

private:
    CTempFolder m_folder;
    // Declared after m_folder, so PATH is set back before the folder and its script are removed.
    std::optional<Testing::CScopedVariable> m_path;
};

// Gone, or a zombie waiting for whoever adopted it.
bool HasEnded(pid_t pid)
{
    // Up to 100 reads 20 ms apart, about two seconds, before the process counts as still running.
    for (int i = 0; i < 100; ++i) {
        const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
        // The command name in stat is in parentheses and may hold ')' or blanks itself, so the
        // state letter is read after the last ')': in "123 (sleep) Z" it sits at paren + 2.
        const size_t paren = stat.rfind(')');
        if (stat.empty() || (paren != std::string::npos && stat.compare(paren + 2, 1, "Z") == 0))
            return true;
        usleep(20000);
    }
    return false;
}

}  // namespace

TEST(DocBridge, OfficeFilesByExtensionAndContainer)
{
    CTempFolder temp;
    // The kind follows the extension, in any case of letters, but only when the content matches
    // it. A .docx holding an old-format document, an empty .xls and a .txt all give None.
    const struct {
        const char* name;
        std::string bytes;
        OfficeDocumentKind kind;
    } cases[] = {
        {"a.doc", FakeOfficeBytes(), OfficeDocumentKind::Text},
        {"b.DOC", FakeOfficeBytes(), OfficeDocumentKind::Text},
        {"c.xls", FakeOfficeBytes(), OfficeDocumentKind::Spreadsheet},
        {"d.ppt", FakeOfficeBytes(), OfficeDocumentKind::Slides},
        {"e.docx", std::string("PK\x03\x04rest", 8), OfficeDocumentKind::Text},
        {"f.pptx", std::string("PK\x03\x04rest", 8), OfficeDocumentKind::Slides},
        {"g.rtf", "{\\rtf1 hello}", OfficeDocumentKind::Text},
        {"h.doc", "plain text that only claims to be a document", OfficeDocumentKind::None},
        {"i.docx", FakeOfficeBytes(), OfficeDocumentKind::None},
        {"j.txt", FakeOfficeBytes(), OfficeDocumentKind::None},
        {"k.xls", "", OfficeDocumentKind::None},
    };
    for (const auto& c : cases) {
        const fs::path file = MakeFile(temp / c.name, c.bytes);
        EXPECT_EQ(GetOfficeDocumentKind(file), c.kind) << c.name;
        // IsOfficeFile is expected to agree with GetOfficeDocumentKind in every case.
        EXPECT_EQ(IsOfficeFile(file), c.kind != OfficeDocumentKind::None) << c.name;
    }
    // A missing file and a folder named .doc are both refused, so the name alone never makes an
    // Office file.
    EXPECT_FALSE(IsOfficeFile(temp / "missing.doc"));
    fs::create_directories(temp / "folder.doc");
    EXPECT_FALSE(IsOfficeFile(temp / "folder.doc"));
}

// A file named as an Office document that holds none is told apart, empty or not; a real document,
// another kind of file and a folder are not.
TEST(DocBridge, AnOfficeNameOverOtherContentIsToldWhy)
{
    CTempFolder temp;
    const std::pair<const char*, std::string> cases[] = {
        {"empty.pptx", ""},
        {"scores.XLS", "学号,姓名\n2024001,张三\n"},
        {"report.doc", FakeOfficeBytes()},
        {"notes.txt", ""},
    };
    // why[i] belongs to cases[i]. An empty Office-named file and one holding other content get
    // different texts, while a real document and a .txt give the empty string.
    const char* const why[] = {"文件是空的", "文件的内容是其他格式", "", ""};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(OfficeExtensionMismatch(MakeFile(temp / cases[i].first, cases[i].second)), why[i]) << cases[i].first;
    fs::create_directories(temp / "folder.doc");
    EXPECT_EQ(OfficeExtensionMismatch(temp / "folder.doc"), "");
    EXPECT_EQ(OfficeExtensionMismatch(temp / "missing.doc"), "");
}

// Each way a conversion fails is told apart and said in Chinese with the file, never in
// LibreOffice's words.
TEST(DocBridge, EachFailureOfAConversionHasItsReason)
{
    CTempFolder temp;
    const fs::path source = MakeFile(temp / "报告.doc", FakeOfficeBytes());
    // The crash case exits 134 and still ends as NoOutput, like a clean exit with no page. The
    // load error on standard error gives CannotRead even though the exit is 0.
    const struct {
        const char* what;
        const char* office;  // the stand-in's script; null: no LibreOffice at all
        OfficeFailure failure;
        const char* reason;
    } cases[] = {
        {"a file it cannot load", "echo 'Error: source file could not be loaded' >&2\nexit 0\n",
         OfficeFailure::CannotRead, "LibreOffice无法读取该文件，文件可能已损坏或不完整"},
        {"no output", "exit 0\n", OfficeFailure::NoOutput, "LibreOffice没有生成网页"},
        {"a crash", "echo 'Fatal exception: Signal 6' >&2\nexit 134\n", OfficeFailure::NoOutput,
         "LibreOffice没有生成网页"},
        {"no LibreOffice", nullptr, OfficeFailure::NoOffice, "没有找到LibreOffice，请安装LibreOffice后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CFakeOffice> office;
        std::optional<Testing::CScopedVariable> noOffice;
        // Without a script, PATH holds only the temp folder, which has no soffice, so LibreOffice
        // cannot be found.
        if (c.office)
            office = std::make_unique<CFakeOffice>(c.office);
        else
            noOffice.emplace("PATH", temp.Path().string());
        OfficeFailure failure = OfficeFailure::None;
        EXPECT_FALSE(SaveOfficeFileAsHtm(source, temp / "out/page.htm", 0, &failure));
        noOffice.reset();
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(OfficeFailureReason(failure), c.reason);
        EXPECT_FALSE(fs::exists(temp / "out/page.htm"));
    }
    OfficeFailure failure = OfficeFailure::None;
    // A .docx holding plain text is reported as NotOffice, apart from the ways LibreOffice itself
    // fails.
    EXPECT_FALSE(SaveOfficeFileAsHtm(MakeFile(temp / "text.docx", "plain text"), temp / "t.htm", 0, &failure));
    EXPECT_EQ(failure, OfficeFailure::NotOffice);
    // The message is the caller's heading, then a line naming the file, then a line with the
    // reason and a closing full stop.
    EXPECT_EQ(OfficeFailureMessage("另存为HTML时发生异常!", source, OfficeFailure::CannotRead),
              "另存为HTML时发生异常!\n文件：" + source.string() +
                  "\n原因：LibreOffice无法读取该文件，文件可能已损坏或不完整。");
}

TEST(DocBridge, ConverterRunsWithAPrivateProfileWithoutMacros)
{
    // The script saves each argument on a line of args.txt and recovers the profile folder from
    // its first argument. It then copies that profile's registrymodifications.xcu to profile.txt.
    CFakeOffice office("for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n"
                       "profile=$(echo \"$1\" | sed 's|^-env:UserInstallation=file://||')\n"
                       "cat \"$profile/user/registrymodifications.xcu\" > \"$(dirname \"$0\")/profile.txt\"\n"
                       "exit 0\n");
    CTempFolder temp;
    const fs::path source = MakeFile(temp / "report.doc", FakeOfficeBytes());
    // The stand-in writes no page, so the conversion fails and leaves nothing behind.
    EXPECT_FALSE(SaveOfficeFileAsHtm(source, temp / "out/page.htm"));
    EXPECT_FALSE(fs::exists(temp / "out/page.htm"));
    EXPECT_FALSE(fs::exists(temp / "out/page.files"));
    const std::string args = ReadBytes(office / "args.txt");
    EXPECT_NE(args.find("-env:UserInstallation=file:///"), std::string::npos) << args;
    EXPECT_NE(args.find("--headless\n"), std::string::npos);
    EXPECT_NE(args.find("--convert-to\nhtml\n"), std::string::npos);
    EXPECT_EQ(args.find("report.doc"), std::string::npos) << "the source itself is not opened";
    const std::string profile = ReadBytes(office / "profile.txt");
    // Both settings are matched as written in the xcu, each with the fuse operation.
    EXPECT_NE(profile.find("MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value>"), std::string::npos);
    EXPECT_NE(profile.find("DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value>"), std::string::npos);
}

TEST(DocBridge, ConversionThatRunsOutOfTimeIsEndedAndFails)
{
    // The script starts sleep in the background, saves its pid and waits, so ending only the shell
    // would leave sleep running for a minute.
    CFakeOffice office("sleep 60 &\necho $! > \"$(dirname \"$0\")/helper.pid\"\nwait\n");
    CTempFolder temp;
    const fs::path source = MakeFile(temp / "slow.xls", FakeOfficeBytes());
    // The limit is shared by every conversion in the process, so it is saved and put back after
    // the call.
    const auto limit = GetOfficeConversionTimeLimit();
    SetOfficeConversionTimeLimit(std::chrono::seconds(1));
    OfficeFailure failure = OfficeFailure::None;
    EXPECT_FALSE(SaveOfficeFileAsHtm(source, temp / "slow.htm", 0, &failure));
    EXPECT_EQ(failure, OfficeFailure::TimedOut);
    EXPECT_EQ(OfficeFailureReason(failure), "转换在1秒内没有完成");
    SetOfficeConversionTimeLimit(limit);
    EXPECT_FALSE(fs::exists(temp / "slow.htm"));
    // What the converter started went with it.
    const pid_t helper = std::atoi(ReadBytes(office / "helper.pid").c_str());
    ASSERT_GT(helper, 0);
    // Passes only when the converter also ended what the script started, within HasEnded's two
    // seconds.
    EXPECT_TRUE(HasEnded(helper));
}

TEST(ChildProcess, ExitCodesAndStartFailures)
{
    bool timedOut = true;
    // A program that exits with 0 gives true; timedOut starts as true so that its being set to
    // false can be seen.
    EXPECT_TRUE(RunProgram({"true"}, std::chrono::seconds(30), &timedOut));
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(RunProgram({"false"}, std::chrono::seconds(30), &timedOut));
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(RunProgram({"/no/such/program"}, std::chrono::seconds(30), &timedOut));
    EXPECT_FALSE(RunProgram({}, std::chrono::seconds(30)));

    CTempFolder temp;
    CChildProcess process;
    // Standard output and standard error both go to one log, in the order written.
    ASSERT_TRUE(process.Start({"sh", "-c", "echo out; echo err >&2; exit 3"}, temp / "log.txt"));
    int code = 0;
    int pumps = 0;
    ASSERT_TRUE(process.Wait(std::chrono::milliseconds(0), code, [&] { ++pumps; }));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ReadBytes(temp / "log.txt"), "out\nerr\n");
}

// A detached program gets its input whole and then end of file, and outlives nothing it needs.
TEST(ChildProcess, DetachedStartHandsOverInput)
{
    CTempFolder temp;
    const fs::path received = temp / "received.txt";
    // 200000 bytes is more than a Linux pipe usually buffers, so the input cannot all be written
    // before the program starts reading.
    const std::string input(200000, 'x');
    ASSERT_TRUE(
        StartDetachedProgram({"sh", "-c", "cat > \"$0.part\" && mv \"$0.part\" \"$0\"", received.string()}, &input));
    for (int i = 0; i < 500 && !fs::exists(received); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadBytes(received), input);

    EXPECT_FALSE(StartDetachedProgram({"/no/such/program"}, &input));
    EXPECT_FALSE(StartDetachedProgram({}));

    // In a process group of its own, with input and without: whoever ends the starter's group (as
    // CourseStudio ends SiteComposer's when it returns) leaves it running.
    for (const std::string* given : {&input, static_cast<const std::string*>(nullptr)}) {
        const fs::path group = temp / (given ? "group-input.txt" : "group.txt");
        // Fields 1 and 5 of /proc/$$/stat are the shell's pid and its process group; equal values
        // mean it leads a group of its own.
        ASSERT_TRUE(StartDetachedProgram(
            {"sh", "-c", "cut -d' ' -f1,5 /proc/$$/stat > \"$0.part\" && mv \"$0.part\" \"$0\"", group.string()}, given));
        for (int i = 0; i < 500 && !fs::exists(group); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string ids = ReadBytes(group);
        const size_t blank = ids.find(' ');
        ASSERT_NE(blank, std::string::npos) << ids;
        EXPECT_EQ(std::stol(ids.substr(0, blank)), std::stol(ids.substr(blank + 1))) << ids;
    }
}
