#include "foundation/Exception.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/FileSizeLimit.h"
#include "foundation/tests/support/TempFolder.h"
#include "scripttidy/ScriptTidy.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

using namespace Tamrovel;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(SUITE_SOURCE_DIR) / "scripttidy/tests/fixtures";

std::string Header()
{
    return ScriptTidy::RewriteScriptText("");
}

// Exit status of the ScriptTidy program run on the argument.
int RunScriptTidy(const std::string& argument)
{
    const std::string program = std::string(SUITE_PROGRAM_DIR) + "/ScriptTidy";
    const char* argv[] = {program.c_str(), argument.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ScriptTidy, RewritesAnExportedScriptToTheGoldenBytes)
{
    const std::string exported = File::ReadWholeFile(kFixtures / "exported.js");
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(ScriptTidy::RewriteScriptText(exported), File::ReadWholeFile(kFixtures / "exported.tidy.js"));
}

TEST(ScriptTidy, PatchTable)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        // "{" on the next line: the header stays, the brace line is patched.
        {"function EndShow()\r\n{\r\nx();\r\n}\r\n", "function EndShow()\r\n{return false;\r\nx();\r\n}\r\n"},
        {"function EndShow() { x(); }\r\n", "function EndShow() {return false;\r\n"},
        // Two patterns on one line: only the first in the table's order.
        {"function LoadSld(){document.oncontextmenu=parent._CM;}\n",
         "function LoadSld(){CreateMouseDiv();document.body.onkeydown = _KPH;document.oncontextmenu=parent._CM;}\r\n"},
        {"document.oncontextmenu=parent._CM;\n", "document.oncontextmenu=function(){return false};;\r\n"},
        {"function DocumentOnClick() { DocumentOnClick(); }\n", "function DocumentOnClick1() { DocumentOnClick1(); }\r\n"},
        {"function AM_ShowShapes() {\n", "function AM_ShowShapes() {return AM_Peek();\r\n"},
        // A pattern without "{" on its line waits through lines that have none.
        {"function _KPH()\n\n// x\n{ a }\n",
         "function _KPH()\r\n\r\n// x\r\n{if (event.keyCode == 27) parent.parent.ToggleFullScreen(false); "
         "event.returnValue = false; return;\r\n"},
        // Case matters; a lone CR stays inside its line.
        {"function endshow() {}\r\n", "function endshow() {}\r\n"},
        {"a\rb\n", "a\rb\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptTidy::RewriteScriptText(c.in), Header() + c.out) << c.in;
}

TEST(ScriptTidy, NeverMatchesInsideATwoByteCharacter)
{
    // "\xB5{" and "\x81{" are characters whose trail byte is "{"; the header's own brace comes later.
    const std::string in = "function EndShow() // \xB5{\x81{\r\n{\r\n}\r\n";
    EXPECT_EQ(ScriptTidy::RewriteScriptText(in),
              Header() + "function EndShow() // \xB5{\x81{\r\n{return false;\r\n}\r\n");
    // A pattern hidden behind a lead byte is no pattern.
    EXPECT_EQ(ScriptTidy::RewriteScriptText("\x81"
                                            "function EndShow(){\n"),
              Header() + "\x81"
                         "function EndShow(){\r\n");
}

TEST(ScriptTidy, RewritesTheFileInPlace)
{
    Testing::CTempFolder temp;
    const fs::path script = temp.Write("ppt/script.js", "function EndShow() {x}\n");
    ::chmod(script.c_str(), 0444);
    EXPECT_TRUE(ScriptTidy::RewriteScriptJs(script));
    EXPECT_EQ(File::ReadWholeFile(script), Header() + "function EndShow() {return false;\r\n");
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::owner_write, fs::perms::none);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(temp / "ppt"))
        entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1u);
}

TEST(ScriptTidy, MissingFileWritesNothing)
{
    Testing::CTempFolder temp;
    EXPECT_FALSE(ScriptTidy::RewriteScriptJs(temp / "script.js"));
    EXPECT_TRUE(fs::is_empty(temp.Path()));
    EXPECT_EQ(RunScriptTidy((temp / "script.js").string()), 1);
    // The argument is taken as it stands: a quoted path names no file.
    const fs::path script = temp.Write("script.js", "x\n");
    EXPECT_EQ(RunScriptTidy("\"" + script.string() + "\""), 1);
    EXPECT_EQ(File::ReadWholeFile(script), "x\n");
    EXPECT_EQ(RunScriptTidy(script.string()), 0);
    EXPECT_EQ(File::ReadWholeFile(script), Header() + "x\r\n");
}

TEST(ScriptTidy, AFailedWriteLeavesTheScriptUntouched)
{
    Testing::CTempFolder temp;
    const fs::path script = temp.Write("ppt/script.js", "function EndShow() {x}\n");
    {
        // The new text is far longer than the limit: its write fails as on a full disk.
        Testing::CFileSizeLimit limit(512);
        EXPECT_THROW(ScriptTidy::RewriteScriptJs(script), CRunException);
        EXPECT_EQ(RunScriptTidy(script.string()), 1);
    }
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(temp / "ppt"))
        entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(File::ReadWholeFile(script), "function EndShow() {x}\n");
}
