/*
 * Sets up a private desktop for the tests, one folder per process under the system temp folder.
 * SetUp writes two shell scripts, a desktop entry for each, and a mimeapps.list that makes them
 * the defaults for text/plain and for http and https addresses. It then points XDG_DATA_HOME and
 * XDG_CONFIG_HOME at that folder. TearDown removes the folder. g_desktop is the one piece of state
 * shared between the environment and PrivateDesktop().
 */
#include "PrivateDesktop.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Stays empty until SetUp runs, so PrivateDesktop() gives an empty path before that.
fs::path g_desktop;

// Sets up the private desktop before GIO first reads it.
class CDesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The process id in the name keeps test programs that run at the same time from sharing
        // one desktop.
        g_desktop = fs::temp_directory_path() / ("suite-desktop-" + std::to_string(getpid()));
        fs::create_directories(g_desktop / "data/applications");
        fs::create_directories(g_desktop / "config");
        // The editor writes its first argument, the path it was given, to opened.txt with no
        // newline. It then appends " edited" to that same file, so a test can check both which
        // file was opened and that it was changed.
        const fs::path editor = MakeFile(g_desktop / "editor.sh", "#!/bin/sh\n"
                                                                  "printf '%s' \"$1\" > \"" +
                                                                      (g_desktop / "opened.txt").string() +
                                                                      "\"\n"
                                                                      "printf ' edited' >> \"$1\"\n");
        // Without the execute bit the desktop entry's Exec line could not start the script.
        fs::permissions(editor, fs::perms::owner_all);
        MakeFile(g_desktop / "data/applications/suite-test-editor.desktop",
                 "[Desktop Entry]\nType=Application\nName=Suite Test Editor\nExec=" + editor.string() +
                     " %f\nMimeType=text/plain;\nNoDisplay=true\n");
        // The browser only records the address it was given in browsed.txt and leaves it
        // unchanged.
        const fs::path browser = MakeFile(g_desktop / "browser.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"" +
                                                                        (g_desktop / "browsed.txt").string() + "\"\n");
        fs::permissions(browser, fs::perms::owner_all);
        MakeFile(g_desktop / "data/applications/suite-test-browser.desktop",
                 "[Desktop Entry]\nType=Application\nName=Suite Test Browser\nExec=" + browser.string() +
                     " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
        MakeFile(g_desktop / "config/mimeapps.list", "[Default Applications]\ntext/plain=suite-test-editor.desktop\n"
                                                     "x-scheme-handler/http=suite-test-browser.desktop\n"
                                                     "x-scheme-handler/https=suite-test-browser.desktop\n");
        // The 1 overwrites any value the test runner inherited, so the user's own desktop entries
        // and defaults play no part.
        setenv("XDG_DATA_HOME", (g_desktop / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (g_desktop / "config").c_str(), 1);
    }
    void TearDown() override
    {
        // The error_code form keeps TearDown from throwing when the folder is already gone or
        // cannot be removed.
        std::error_code ec;
        fs::remove_all(g_desktop, ec);
    }
};

}  // namespace

::testing::Environment* NewPrivateDesktop()
{
    // GoogleTest's AddGlobalTestEnvironment takes ownership of the returned object and deletes it.
    return new CDesktopEnvironment;
}

const fs::path& PrivateDesktop()
{
    return g_desktop;
}
