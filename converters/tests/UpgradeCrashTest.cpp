// ctest-labels: crash
// An upgrade killed (SIGKILL) at several moments leaves no target or a whole one, and the next
// run into the same target succeeds and clears what the killed run left beside it; so does the next
// start of LegacyMigrator, whatever other copies ran at once.
#include "converters/ProjectUpgrade.h"
#include "converters/UpgradeDlgLogic.h"

#include "support/JetWriter.h"
#include "support/LegacyFixture.h"

#include "foundation/AtomicFile.h"
#include "foundation/FaultPoint.h"
#include "foundation/Progress.h"
#include "foundation/tests/support/KilledWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ConvertersTest;

namespace {

constexpr int kSections = 300;

// Every entry below the folder with the size of each file; the course database is left to its
// own check, its pages depending on how SQLite laid them out.
std::map<std::string, uintmax_t> Listing(const fs::path& folder)
{
    std::map<std::string, uintmax_t> listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).string();
        const bool database = entry.path().filename() == "KTCourse.mdb";
        listing[relative] = entry.is_regular_file() && !database ? entry.file_size() : 0;
    }
    return listing;
}

// The names in the folder.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Stops the upgrade at the first report at or past the position: tells the parent through the
// pipe and waits there for its kill.
class StopAt : public Tamrovel::IProgress {
public:
    StopAt(int position, int pipe) : m_position(position), m_pipe(pipe) {}
    void OnStatus(const std::string&, int position) override
    {
        if (position < m_position)
            return;
        const char stopped = 's';
        if (::write(m_pipe, &stopped, 1) == 1)
            for (;;)
                ::pause();
    }

private:
    int m_position;
    int m_pipe;
};

// Holds the process at the step-th step (1 for the first) of its file-system work: tells the
// parent through the pipe and waits until it is told to go on.
class PauseAtStep : public Tamrovel::Fault::IRecorder {
public:
    PauseAtStep(std::int64_t step, int report, int resume) : m_step(step), m_report(report), m_resume(resume) {}
    void Record(Tamrovel::Fault::Op, std::string_view, std::string_view) override
    {
        if (++m_count != m_step)
            return;
        char byte = 'p';
        if (::write(m_report, &byte, 1) == 1)
            while (::read(m_resume, &byte, 1) < 0 && errno == EINTR)
                ;
    }

private:
    std::int64_t m_step;
    std::int64_t m_count = 0;
    int m_report;
    int m_resume;
};

class UpgradeCrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = MakeTestFolder("upgrade-crash");
        project = MakeLegacyProject(root / "old", "数据结构", "王老师", 812);
        WriteBytes(CProjectUpgrade::OldDatabasePath(root / "old"), "stand-in");
        rows = FixedRows("学校");
        for (int i = 0; i < kSections; ++i) {
            const int id = 10 + i;
            AddUploadFile(root / "old", id, "p.gif", std::string(2000 + i, 'g'));
            AddUploadFile(root / "old", id, "q.gif", std::string(500, 'q'));
            rows.push_back(Row(id, i % 10 == 0 ? 3 : 10 + i / 10 * 10, i % 10, "栏目 " + std::to_string(id), 0, "",
                               "<p>第 " + std::to_string(id) + " 节</p><img src=\"../Courseware/Upload_Book/N" +
                                   std::to_string(id) + "/p.gif\">"));
        }
        Upgrade(root / "whole" / "数据结构");
        whole = Listing(root / "whole" / "数据结构");
    }

    void Upgrade(const fs::path& target, Tamrovel::IProgress* progress = nullptr) const
    {
        const auto loaded = rows;
        CProjectUpgrade upgrade(programFolder, progress, [loaded](const fs::path&) { return loaded; });
        upgrade.UpgradeProject(project, target);
    }

    // Runs an upgrade in a child killed once it reports the position (-1: killed as soon as
    // anything appears beside the target). False when it ended before its kill.
    bool KilledUpgrade(const fs::path& target, int position) const
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return false;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            try {
                StopAt stop(position < 0 ? 101 : position, pipe[1]);
                Upgrade(target, &stop);
            } catch (...) {
            }
            ::_exit(0);
        }
        ::close(pipe[1]);
        bool stopped = false;
        if (position < 0) {
            while (!stopped && ::waitpid(child, nullptr, WNOHANG) == 0)
                stopped = fs::exists(target.parent_path()) && !fs::is_empty(target.parent_path());
        } else {
            char byte = 0;
            stopped = ::read(pipe[0], &byte, 1) == 1;
        }
        ::close(pipe[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return stopped;
    }

    // Work in a child process that holds at its step-th file-system step until resumed (0: never);
    // the work gets the pipe to report on. Killed when the object goes.
    class Child {
    public:
        Child(std::int64_t step, const std::function<void(int report)>& work)
        {
            int report[2], resume[2];
            if (::pipe(report) != 0 || ::pipe(resume) != 0)
                return;
            m_child = ::fork();
            if (m_child == 0) {
                ::close(report[0]);
                ::close(resume[1]);
                try {
                    PauseAtStep pause(step, report[1], resume[0]);
                    Tamrovel::Fault::SetRecorder(&pause);
                    work(report[1]);
                } catch (...) {
                }
                ::_exit(0);
            }
            ::close(report[1]);
            ::close(resume[0]);
            m_report = report[0];
            m_resume = resume[1];
        }
        ~Child()
        {
            if (m_child > 0) {
                ::kill(m_child, SIGKILL);
                ::waitpid(m_child, nullptr, 0);
            }
            ::close(m_report);
            ::close(m_resume);
        }
        // What the child tells next: 'p' held at its step, 's' at an upgrade's progress report; 0
        // when it ended, or when nothing came within the wait (in milliseconds, -1: no limit).
        char Next(int wait = -1) const
        {
            pollfd ready{m_report, POLLIN, 0};
            char byte = 0;
            if (::poll(&ready, 1, wait) != 1 || ::read(m_report, &byte, 1) != 1)
                return 0;
            return byte;
        }
        void Resume() const
        {
            const char go = 'g';
            EXPECT_EQ(::write(m_resume, &go, 1), 1);
        }

    private:
        pid_t m_child = -1;
        int m_report = -1;
        int m_resume = -1;
    };

    // An upgrade into the target in a child, held at its step (0: never), then at its first
    // progress report until its kill.
    std::unique_ptr<Child> ChildUpgrade(const fs::path& target, std::int64_t step) const
    {
        return std::make_unique<Child>(step, [this, target](int report) {
            StopAt stop(1, report);
            Upgrade(target, &stop);
        });
    }

    // A program folder of the test's own, which keeps the list of folders that hold scratches.
    void UseProgramFolderOfItsOwn()
    {
        programFolder = root / "program";
        fs::create_directories(programFolder);
        fs::create_directory_symlink(fs::path(SUITE_PROGRAM_DIR) / "SysData", programFolder / "SysData");
        if (fs::exists(fs::path(SUITE_PROGRAM_DIR) / "AppInfo.ini"))
            fs::copy_file(fs::path(SUITE_PROGRAM_DIR) / "AppInfo.ini", programFolder / "AppInfo.ini");
    }

    void ExpectWhole(const fs::path& target) const
    {
        const auto listing = Listing(target);
        EXPECT_EQ(listing.size(), whole.size());
        EXPECT_TRUE(listing == whole) << "names or sizes differ from a whole upgrade's";
        EXPECT_EQ(OpenCourseDatabase(CProjectUpgrade::NewDatabasePath(target), 812)->GetNodeCount(), kSections);
    }

    fs::path root, project;
    fs::path programFolder = SUITE_PROGRAM_DIR;
    std::vector<TextBookRow> rows;
    std::map<std::string, uintmax_t> whole;
};

TEST_F(UpgradeCrashTest, AKilledUpgradeLeavesNoTargetOrAWholeOneAndTheNextRunSucceeds)
{
    // While the empty course is copied, at the first section, in the middle, at the last one.
    for (const int position : {-1, 1, 50, 99}) {
        SCOPED_TRACE("killed at " + std::to_string(position));
        const fs::path parent = root / ("killed" + std::to_string(position));
        const fs::path target = parent / "数据结构";
        ASSERT_TRUE(KilledUpgrade(target, position)) << "the upgrade ended before its kill";
        if (fs::exists(target))
            ExpectWhole(target);
        EXPECT_NO_THROW(Upgrade(target));
        ExpectWhole(target);
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(parent))
            beside.push_back(entry.path().filename().string());
        EXPECT_EQ(beside, std::vector<std::string>{"数据结构"}) << "a killed run's leftovers stay";
    }
}

// What a killed upgrade left beside its target goes at LegacyMigrator's next start, whatever target
// that start is given; the scratch of an upgrade still running stays.
TEST_F(UpgradeCrashTest, AKilledUpgradesScratchGoesAtTheNextStartWhateverTheTarget)
{
    UseProgramFolderOfItsOwn();
    const fs::path parent = root / "killed elsewhere";
    fs::create_directories(parent);
    const Tamrovel::File::CTemporaryFolder running(parent / "课程");
    ASSERT_TRUE(KilledUpgrade(parent / "数据结构", 50)) << "the upgrade ended before its kill";
    ASSERT_EQ(std::distance(fs::directory_iterator(parent), {}), 2) << "no scratch was left";
    const CUpgradeDlgLogic next(programFolder);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(parent))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{running.Path()}) << "the killed upgrade's scratch stays";
}

// Two copies of LegacyMigrator at once: while an upgrade runs, held at any step of its file-system
// work, another copy starts (and clears what killed upgrades left) or upgrades into another folder;
// then both are killed. The next start finds each killed upgrade's folder in the list and clears
// its scratch: the list never loses the folder of an upgrade still running.
TEST_F(UpgradeCrashTest, TheScratchListKeepsTheFolderOfEveryRunningUpgrade)
{
    UseProgramFolderOfItsOwn();
    // An upgrade held at each step until it reports its progress, beside a start or an upgrade.
    bool reachedProgress = false;
    for (std::int64_t step = 1; !reachedProgress && step < 400; ++step) {
        for (const bool secondUpgrade : {false, true}) {
            SCOPED_TRACE((secondUpgrade ? "an upgrade beside step " : "a start at step ") + std::to_string(step));
            const fs::path running = root / ("running" + std::to_string(step) + (secondUpgrade ? "u" : "s"));
            const fs::path other = root / ("other" + std::to_string(step));
            fs::create_directories(running);
            fs::create_directories(other);
            {
                const auto upgrade = ChildUpgrade(running / "数据结构", step);
                const char held = upgrade->Next();
                ASSERT_NE(held, 0) << "the upgrade ended before its first progress report";
                reachedProgress = held == 's';
                if (!reachedProgress && !secondUpgrade) {
                    const CUpgradeDlgLogic start(programFolder);
                    upgrade->Resume();
                    ASSERT_EQ(upgrade->Next(), 's');
                } else if (!reachedProgress) {
                    const auto beside = ChildUpgrade(other / "数据结构", 0);
                    // The second one goes as far as it can while the first is held, and waits
                    // where the first holds the list.
                    char besideAt = beside->Next(2000);
                    upgrade->Resume();
                    ASSERT_EQ(upgrade->Next(), 's');
                    if (besideAt == 0)
                        besideAt = beside->Next();
                    ASSERT_EQ(besideAt, 's');
                }
            }
            const CUpgradeDlgLogic next(programFolder);
            EXPECT_EQ(Entries(running), std::vector<std::string>{}) << "a killed upgrade's scratch stays";
            EXPECT_EQ(Entries(other), std::vector<std::string>{}) << "a killed upgrade's scratch stays";
            if (reachedProgress)
                break;
        }
    }
    EXPECT_TRUE(reachedProgress) << "the upgrade never reached its first progress report";
}

// A start held at each step of its clean-up, beside an upgrade that notes its folder meanwhile: one
// folder of the list holds a killed upgrade's scratch, which the start removes between its reading
// of the list and its taking of the list's lock, the other a scratch still running. Killed then,
// the upgrade's folder is in the list for the next start all the same.
TEST_F(UpgradeCrashTest, AStartKeepsTheFolderAnUpgradeNotedWhileItCleared)
{
    UseProgramFolderOfItsOwn();
    const fs::path done = root / "done";
    const fs::path busy = root / "busy";
    fs::create_directories(done);
    fs::create_directories(busy);
    const Tamrovel::File::CTemporaryFolder runningHere(busy / "课程");
    bool startEnded = false;
    for (std::int64_t step = 1; !startEnded && step < 400; ++step) {
        SCOPED_TRACE("an upgrade beside a start at step " + std::to_string(step));
        const fs::path listFolder = CProjectUpgrade::ScratchListFolder(programFolder);
        fs::create_directories(listFolder);
        WriteBytes(listFolder / CProjectUpgrade::ScratchFolderList, done.string() + "\n" + busy.string() + "\n");
        ASSERT_TRUE(Tamrovel::Testing::LeaveScratchOfKilledMaker(done / "课程"));
        const fs::path running = root / ("beside" + std::to_string(step));
        fs::create_directories(running);
        {
            const Child start(step, [this](int) { const CUpgradeDlgLogic logic(programFolder); });
            startEnded = start.Next() == 0;
            const auto upgrade = ChildUpgrade(running / "数据结构", 0);
            char upgradeAt = upgrade->Next(startEnded ? -1 : 2000);
            if (!startEnded) {
                start.Resume();
                EXPECT_EQ(start.Next(), 0);
            }
            if (upgradeAt == 0)
                upgradeAt = upgrade->Next();
            ASSERT_EQ(upgradeAt, 's');
        }
        const CUpgradeDlgLogic next(programFolder);
        EXPECT_EQ(Entries(running), std::vector<std::string>{}) << "a killed upgrade's scratch stays";
        EXPECT_EQ(Entries(done), std::vector<std::string>{}) << "a killed upgrade's scratch stays";
        EXPECT_EQ(Entries(busy), std::vector<std::string>{runningHere.Path().filename().string()});
    }
    EXPECT_TRUE(startEnded) << "the start never ended";
}

// The files below the folder now; entries that go while they are counted are passed over.
size_t FileCount(const fs::path& folder)
{
    size_t count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        count += it->is_regular_file(error) ? 1 : 0;
    return count;
}

// The upgrade's own tool (its run without the dialog) killed with SIGKILL once so many files stand
// beside its target, which it made from a 2.5 course with a real Jet database.
TEST(UpgradeToolCrashTest, TheToolKilledWhileItWritesLeavesNoTargetAndRunsAgain)
{
    const std::string tool = std::string(SUITE_BINARY_DIR) + "/bench/bench-migrate";
    const fs::path root = MakeTestFolder("upgrade-tool-crash");
    int status = -1;
    std::string project = RunProgram({tool, "make", (root / "old").string(), "400", "4000000"}, status);
    ASSERT_EQ(status, 0);
    project.erase(project.find_last_not_of('\n') + 1);
    ASSERT_EQ(RunProgram({tool, "migrate", project, (root / "whole" / "课程").string()}, status), "");
    ASSERT_EQ(status, 0);
    const auto whole = Listing(root / "whole" / "课程");

    // On a loaded machine the tool may end before the count reaches the later marks: such a run
    // must have left the whole course; at least one run is really killed.
    int killed = 0;
    for (const size_t files : {size_t{1}, size_t{200}, size_t{500}}) {
        SCOPED_TRACE("killed at " + std::to_string(files) + " files");
        const fs::path parent = root / ("killed" + std::to_string(files));
        const fs::path target = parent / "课程";
        fs::create_directories(parent);
        const std::string targetText = target.string();
        char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("migrate"), project.data(),
                        const_cast<char*>(targetText.c_str()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ), 0);
        while (FileCount(parent) < files && ::waitpid(child, &status, WNOHANG) == 0)
            ;
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_TRUE(Listing(target) == whole) << "a run that ended by itself left no whole target";
            continue;
        }
        ++killed;
        // Killed after the whole course took the target's name: the upgrade was done.
        if (fs::exists(target)) {
            EXPECT_TRUE(Listing(target) == whole) << "a target that is not whole";
            continue;
        }
        RunProgram({tool, "migrate", project, targetText}, status);
        EXPECT_EQ(status, 0) << "the next run into the same target failed";
        EXPECT_TRUE(Listing(target) == whole);
        EXPECT_EQ(OpenCourseDatabase(CProjectUpgrade::NewDatabasePath(target), 1)->GetNodeCount(), 400);
        EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator()), 1)
            << "a killed run's leftovers stay";
    }
    EXPECT_GT(killed, 0) << "the tool always ended before its kill";
}

}  // namespace
