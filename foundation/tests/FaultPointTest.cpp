// The crash tests' seam: an armed step ends the process exactly there, or fails the writes from
// there on as a full disk does, and file copies fail with that cause.
#include "foundation/FaultPoint.h"

#include "foundation/AtomicFile.h"
#include "foundation/DiskFlush.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace Fault = Tamrovel::Fault;

TEST(FaultPointTest, ExitEndsTheProcessAtTheArmedStepAndNoEarlier)
{
    // The child reports each step it passed through the pipe; the parent reads until end of file,
    // which comes once the child exits by any path.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Armed at step 3 with Exit: steps 1 and 2 return and write their byte, and step 3 ends
        // the process with Fault::ExitStatus before its byte is written, so the parent reads
        // exactly "12".
        Fault::Arm(3, Fault::Action::Exit);
        for (char step = '1'; step <= '5'; ++step) {
            Fault::Step(step % 2 == 0 ? Fault::Op::Write : Fault::Op::Remove, "/x");
            // _exit skips atexit handlers in the forked child, so only the parent reports test
            // results.
            if (::write(pipeFds[1], &step, 1) != 1)
                ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string passed;
    char byte;
    while (::read(pipeFds[0], &byte, 1) == 1)
        passed += byte;
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), Fault::ExitStatus);
    EXPECT_EQ(passed, "12");
}

TEST(FaultPointTest, NoSpaceFailsEveryWriteFromTheArmedStepButNoRemoval)
{
    // From the second step on, each writing step fails with ENOSPC, while removal, rename and the
    // Committed mark return 0. Of the seven steps, three fail: MakeFolder, the second Write and
    // Commit.
    Fault::Arm(2, Fault::Action::NoSpace);
    EXPECT_EQ(Fault::Step(Fault::Op::Write, "/x"), 0);
    EXPECT_EQ(Fault::Step(Fault::Op::MakeFolder, "/x"), ENOSPC);
    EXPECT_EQ(Fault::Step(Fault::Op::Remove, "/x"), 0);
    EXPECT_EQ(Fault::Step(Fault::Op::Rename, "/x", "/y"), 0);
    EXPECT_EQ(Fault::Step(Fault::Op::Write, "/x"), ENOSPC);
    EXPECT_EQ(Fault::Step(Fault::Op::Commit, "/x.db"), ENOSPC) << "a database's commit writes";
    EXPECT_EQ(Fault::Step(Fault::Op::Committed, "/x.db"), 0);
    EXPECT_EQ(Fault::Count(), 7);
    EXPECT_EQ(Fault::FailedSteps(), 3);
    // Disarm lets writes through again and resets the failed-step count to 0.
    Fault::Disarm();
    EXPECT_EQ(Fault::Step(Fault::Op::Write, "/x"), 0);
    EXPECT_EQ(Fault::FailedSteps(), 0);

    Tamrovel::Testing::CTempFolder folder;
    const auto source = folder.Path() / "from";
    std::filesystem::create_directories(source / "sub");
    std::ofstream(source / "sub" / "a.txt") << "a";
    // The copy's writes pass through the seam, so the armed copy fails with ENOSPC carried in the
    // CFileException.
    Fault::Arm(2, Fault::Action::NoSpace);
    try {
        Tamrovel::File::CopyFolder(source, folder.Path() / "to", false);
        ADD_FAILURE() << "the copy went through a full disk";
    } catch (const Tamrovel::File::CFileException& error) {
        EXPECT_EQ(error.Error(), ENOSPC);
    }
    // The seam is disarmed again so the armed state does not reach later tests in this process.
    Fault::Disarm();
}

// Armed to fail flushes, the seam lets every step through and fails each flush once the armed step
// is done, as the flush itself would: a flush of a path and of a written file's data alike.
TEST(FaultPointTest, FlushNoSpaceFailsTheFlushesAfterTheArmedStepAndNoStep)
{
    namespace File = Tamrovel::File;
    Tamrovel::Testing::CTempFolder folder;
    // FlushNoSpace lets every step return 0; once step 2 (the Commit) has run, flushes fail with
    // ENOSPC.
    Fault::Arm(2, Fault::Action::FlushNoSpace);
    EXPECT_EQ(Fault::Step(Fault::Op::Write, "/x"), 0);
    EXPECT_NO_THROW(File::FlushPath(folder.Path())) << "before the armed step";
    EXPECT_EQ(Fault::Step(Fault::Op::Commit, "/x.db"), 0);
    EXPECT_EQ(Fault::Step(Fault::Op::MakeFolder, "/y"), 0);
    try {
        File::FlushPath(folder.Path());
        ADD_FAILURE() << "the flush went through";
    } catch (const File::CFileException& error) {
        EXPECT_EQ(error.Error(), ENOSPC);
    }
    try {
        // The file's failed flush aborts the whole write, and no a.txt is left behind.
        File::WriteWholeFile(folder / "a.txt", "a");
        ADD_FAILURE() << "the file's flush went through";
    } catch (const File::CFileException& error) {
        EXPECT_EQ(error.Error(), ENOSPC);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "a.txt"));
    // Both failed flushes, the path's and the written file's, count as failed steps.
    EXPECT_EQ(Fault::FailedSteps(), 2);
    Fault::Disarm();
    EXPECT_NO_THROW(File::FlushPath(folder.Path()));
    EXPECT_EQ(Fault::FailedSteps(), 0);
}
