// WebFetch with a display: the run goes on in WebFetchWindow beside it, which downloads, unpacks
// and reports failures as WebFetch does without one.

#include "desktop/ChildProcess.h"
#include "foundation/HttpClient.h"
#include "foundation/Text.h"
#include "foundation/tests/support/CourseServer.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The program under test, in the folder the build passes as SUITE_PROGRAM_DIR.
const fs::path kWebFetch = fs::path(SUITE_PROGRAM_DIR) / "WebFetch";

// The whole file as raw bytes; a file that cannot be opened leaves the stream failed and gives an
// empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WebFetchWindowTest : public Tamrovel::Testing::CourseServerTest {
protected:
    void SetUp() override
    {
        // The window needs an X display, so without DISPLAY each test stops here instead of
        // failing inside the child.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        // The server offers one template under a Chinese name holding one page; the download test
        // expects exactly this content back after unpacking.
        const fs::path page = server.DataDir() / "www" / "Templates" / "简约蓝" / "eht" / "通用页面.htm";
        fs::create_directories(page.parent_path());
        std::ofstream(page, std::ios::binary) << "<html></html>";
    }

    // Starts WebFetch with one argument, sends its output to webfetch.log in the test folder and
    // waits up to two minutes. The log is read whatever happened, so a failed check can print it.
    int RunWebFetch(const std::string& argument, std::string& output) const
    {
        Tamrovel::CChildProcess child;
        const fs::path log = folder.Path() / "webfetch.log";
        EXPECT_TRUE(child.Start({kWebFetch.string(), argument}, log));
        int code = -1;
        EXPECT_TRUE(child.Wait(std::chrono::minutes(2), code));
        output = ReadFile(log);
        return code;
    }

    Tamrovel::Testing::CTempFolder folder;
};

TEST_F(WebFetchWindowTest, DownloadsAndUnpacksATemplate)
{
    const fs::path target = folder.Path() / "简约蓝";
    // The name is sent as CP936 bytes and then URL-encoded, so the route is tested with a
    // non-ASCII template name.
    const std::string url = server.Url("Down/DownTemplate.asp?Type=Templates&Name=") +
                            Tamrovel::Net::CHttpClient::UrlEncode(Tamrovel::ToCp936("简约蓝"));
    std::string output;
    // WebFetch takes a single argument, "<url>,<target folder>"; the log is printed if the exit
    // code is not 0.
    ASSERT_EQ(RunWebFetch(url + "," + target.string(), output), 0) << output;
    EXPECT_EQ(ReadFile(target / "eht" / "通用页面.htm"), "<html></html>");
    // Only the template and the log are left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST_F(WebFetchWindowTest, FailuresAreReported)
{
    std::string output;
    // Nothing listens on port 1 on localhost, so the download fails: exit code 1, a "WebFetch: "
    // line in the log, and no target folder left behind.
    EXPECT_EQ(RunWebFetch("http://127.0.0.1:1/x.tar," + (folder.Path() / "new").string(), output), 1);
    EXPECT_NE(output.find("WebFetch: "), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(folder.Path() / "new"));
    // An argument without a comma cannot be split into a URL and a target, and is reported the
    // same way.
    EXPECT_EQ(RunWebFetch("no comma", output), 1);
    EXPECT_NE(output.find("WebFetch: "), std::string::npos) << output;
}

}  // namespace
