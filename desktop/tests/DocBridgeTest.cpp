// The converter's own rules, with stand-in programs in place of LibreOffice.

#include "desktop/ChildProcess.h"
#include "desktop/DocBridge.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

// Puts a script named soffice first in PATH for the life of the object.
class CFakeOffice {
public:
    explicit CFakeOffice(const std::string& body)
    {
        const fs::path script = MakeFile(m_folder / "soffice", "#!/bin/sh\n" + body);
        fs::permissions(script, fs::perms::owner_all);
        m_oldPath = std::getenv("PATH");
        setenv("PATH", (m_folder.Path().string() + ":" + m_oldPath).c_str(), 1);
    }
    ~CFakeOffice() { setenv("PATH", m_oldPath.c_str(), 1); }
    fs::path operator/(const std::string& name) const { return m_folder / name; }

private:
    CTempFolder m_folder;
    std::string m_oldPath;
};

// Gone, or a zombie waiting for whoever adopted it.
bool HasEnded(pid_t pid)
{
    for (int i = 0; i < 100; ++i) {
        const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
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
        EXPECT_EQ(IsOfficeFile(file), c.kind != OfficeDocumentKind::None) << c.name;
    }
    EXPECT_FALSE(IsOfficeFile(temp / "missing.doc"));
    fs::create_directories(temp / "folder.doc");
    EXPECT_FALSE(IsOfficeFile(temp / "folder.doc"));
}

TEST(DocBridge, ConverterRunsWithAPrivateProfileWithoutMacros)
{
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
    EXPECT_NE(profile.find("MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value>"), std::string::npos);
    EXPECT_NE(profile.find("DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value>"), std::string::npos);
}

TEST(DocBridge, ConversionThatRunsOutOfTimeIsEndedAndFails)
{
    CFakeOffice office("sleep 60 &\necho $! > \"$(dirname \"$0\")/helper.pid\"\nwait\n");
    CTempFolder temp;
    const fs::path source = MakeFile(temp / "slow.xls", FakeOfficeBytes());
    const auto limit = GetOfficeConversionTimeLimit();
    SetOfficeConversionTimeLimit(std::chrono::seconds(1));
    EXPECT_FALSE(SaveOfficeFileAsHtm(source, temp / "slow.htm"));
    SetOfficeConversionTimeLimit(limit);
    EXPECT_FALSE(fs::exists(temp / "slow.htm"));
    // What the converter started went with it.
    const pid_t helper = std::atoi(ReadBytes(office / "helper.pid").c_str());
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(HasEnded(helper));
}

TEST(ChildProcess, ExitCodesAndStartFailures)
{
    bool timedOut = true;
    EXPECT_TRUE(RunProgram({"true"}, std::chrono::seconds(30), &timedOut));
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(RunProgram({"false"}, std::chrono::seconds(30), &timedOut));
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(RunProgram({"/no/such/program"}, std::chrono::seconds(30), &timedOut));
    EXPECT_FALSE(RunProgram({}, std::chrono::seconds(30)));

    CTempFolder temp;
    CChildProcess process;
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
