// ctest-labels: sync
#include "sync/roompublisher/PublishLogic.h"

#include "desktop/ProgramStart.h"
#include "foundation/MD5Digest.h"
#include "foundation/tests/support/TempFolder.h"

#include "support/StubAgent.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace RoomPublisher;

namespace {

// Each row pairs a folder with its expected message; "" means accepted, with or without a trailing
// separator.
TEST(PublishLogic, FolderChecks)
{
    Tamrovel::Testing::CTempFolder temp;
    // The folder "a|b" really exists, so only the separator rule can refuse it.
    fs::create_directories(temp / "a|b");
    const struct {
        std::string folder;
        const char* message;
    } rows[] = {
        {"", "请您选择翠岭课堂格式合成文件夹！"},
        {(temp / "missing").string(), "您选择的翠岭课堂格式文件夹不存在, 请重新选择！"},
        {(temp / "a|b").string(), "文件夹路径中不能含有字符“|”，请您重新选择！"},
        {temp.Path().string(), ""},
        {temp.Path().string() + "/", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(row.message, CheckPackageFolder(row.folder));
    }
    EXPECT_EQ("/p/Ini.ktp", PackagePath("/p/"));
    EXPECT_EQ("/p/Ini.ktp", PackagePath("/p"));
}

TEST(PublishLogic, StartsMirrorAgentWithTheDigestOnStandardInput)
{
    Tamrovel::Testing::CTempFolder program;
    Tamrovel::Testing::CTempFolder package;
    WriteStubMirrorAgent(program.Path());

    // The trailing "/" on the package folder must not double in the expected "/Ini.ktp".
    EXPECT_EQ("", StartMirrorAgent(program.Path(), package.Path().string() + "/", "http://127.0.0.1:8/", "teacher",
                                   "secret1", 101, StartProgramWithInput));
    const std::string input = WaitForStubInput(program.Path());
    // Fields in order: server, package file, 0, user, "-", course id 101.
    EXPECT_EQ("http://127.0.0.1:8/|" + package.Path().string() + "/Ini.ktp|0|teacher|-|101\n", program.Read("argv.txt"));
    EXPECT_EQ(Tamrovel::MD5HexOfBytes("secret1") + "\n", input);

    // A "|" in the server address or user name, and a failed start, are reported; nothing starts.
    int starts = 0;
    // Each call counts a start and reports failure, so any call that reaches the launcher is
    // visible.
    const auto counting = [&](const std::vector<std::string>&, const std::string&) { return ++starts, false; };
    EXPECT_EQ("服务器地址和用户名中不能含有字符“|”！",
              StartMirrorAgent(program.Path(), package.Path().string(), "a|b", "t", "p", 1, counting));
    EXPECT_EQ("服务器地址和用户名中不能含有字符“|”！",
              StartMirrorAgent(program.Path(), package.Path().string(), "a", "t|u", "p", 1, counting));
    // Zero starts shows that refused values never reach the launcher.
    EXPECT_EQ(0, starts);
    // The launcher's false gives the cannot-start message, naming the MirrorAgent path.
    EXPECT_EQ("无法启动同步程序 " + (program / "MirrorAgent").string() + " ！",
              StartMirrorAgent(program.Path(), package.Path().string(), "a", "t", "p", 1, counting));
    // With the stub removed, the real launcher cannot start it, so a message comes back.
    fs::remove(program / "MirrorAgent");
    EXPECT_NE("", StartMirrorAgent(program.Path(), package.Path().string(), "a", "t", "p", 1, StartProgramWithInput));
}

}  // namespace
