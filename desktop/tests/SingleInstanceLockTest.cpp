// The one-copy lock in the user's runtime folder: one holder at a time, free again when the holder
// goes, and no file or folder of it left behind; the home folder plays no part.

#include "desktop/SingleInstanceLock.h"

#include "foundation/tests/support/ScopedVariable.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Tamrovel::CSingleInstanceLock;
using State = CSingleInstanceLock::State;
using Tamrovel::Testing::CScopedVariable;
using Tamrovel::Testing::CTempFolder;

namespace {

std::string UniqueName(const char* what)
{
    return std::string("LockTest-") + what + "-" + std::to_string(::getpid());
}

}  // namespace

TEST(SingleInstanceLockTest, OneHolderAtATimeInTheRuntimeFolderWhateverTheHome)
{
    CTempFolder temp;
    const fs::path runtime = temp / "run";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    CScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
    CScopedVariable home("HOME", "/nonexistent");
    const std::string name = UniqueName("runtime");
    {
        CSingleInstanceLock first(name);
        EXPECT_EQ(first.GetState(), State::Taken);
        EXPECT_TRUE(fs::exists(runtime / (name + ".lock")));
        CSingleInstanceLock second(name);
        EXPECT_EQ(second.GetState(), State::HeldByAnother);
        // Another name is another program.
        EXPECT_EQ(CSingleInstanceLock(name + "-other").GetState(), State::Taken);
    }
    // The holder gone, the lock is free and its file with it.
    EXPECT_FALSE(fs::exists(runtime / (name + ".lock")));
    CSingleInstanceLock again(name);
    EXPECT_EQ(again.GetState(), State::Taken);
}

// Without a runtime folder of the user's own (none named, or one open to others), a folder of the
// user's own under /tmp holds the lock, and goes once the holder has gone.
TEST(SingleInstanceLockTest, WithoutARuntimeFolderAFolderUnderTmpIsMadeAndRemoved)
{
    CTempFolder temp;
    const fs::path open = temp / "open";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0755);
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run", open.c_str()}) {
        CScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime);
        const std::string name = UniqueName("fallback");
        const fs::path folder = CSingleInstanceLock::RuntimeFolder(name);
        ASSERT_EQ(folder, "/tmp/" + name + "-" + std::to_string(::getuid())) << (runtime ? runtime : "(unset)");
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        {
            CSingleInstanceLock lock(name);
            EXPECT_EQ(lock.GetState(), State::Taken);
            EXPECT_TRUE(fs::exists(folder / (name + ".lock")));
        }
        EXPECT_FALSE(fs::exists(folder)) << folder;
    }
}

// A folder under /tmp of that name that is not the user's own closed to others is not used.
TEST(SingleInstanceLockTest, AFolderOpenToOthersIsNotUsed)
{
    CScopedVariable runtimeFolder("XDG_RUNTIME_DIR", nullptr);
    const std::string name = UniqueName("opened");
    const fs::path folder = "/tmp/" + name + "-" + std::to_string(::getuid());
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0777);
    EXPECT_TRUE(CSingleInstanceLock::RuntimeFolder(name).empty());
    {
        CSingleInstanceLock lock(name);
        EXPECT_EQ(lock.GetState(), State::Unavailable);
    }
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove(folder);
}
