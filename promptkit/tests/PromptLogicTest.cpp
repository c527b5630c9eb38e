/*
 * Tests the dialog logic that needs no window: a channel that carries work to the UI thread,
 * naming a folder that does not exist yet, the folder dialog's browse and confirm verdicts, and
 * the wizard's buttons and page targets. The channel tests use ManualChannel, whose wake-ups run
 * only when a test calls RunWakes, so each test picks the moment the UI thread would act. The
 * folder tests work in temporary folders made by MakeTempFolder.
 */
#include "promptkit/SelectDir.h"
#include "promptkit/SelectFolderLogic.h"
#include "promptkit/UiChannel.h"
#include "promptkit/WizardLogic.h"

#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using namespace Tamrovel::Dialog::MFC;
using Tamrovel::MessageIcon;
using Tamrovel::Test::MakeTempFolder;
namespace fs = std::filesystem;

namespace {

// A channel whose deliveries wait here until the test runs them, as the UI thread would.
struct ManualChannel {
    std::vector<std::function<void()>> wakes;
    // The channel hands each wake-up to this function; storing it lets a test count wake-ups and
    // choose when they run.
    CUiChannel channel{[this](std::function<void()> deliver) { wakes.push_back(std::move(deliver)); }};

    void RunWakes()
    {
        // Moving the list out first means a delivery that posts again lands in a fresh list, run
        // by the next RunWakes and not by this loop.
        auto waiting = std::move(wakes);
        // A moved-from vector is in an unspecified state; clearing makes it surely empty.
        wakes.clear();
        for (auto& deliver : waiting)
            deliver();
    }
};

}  // namespace

TEST(UiChannel, KeepsTheLatestStatusAndOneWakeUpSuffices)
{
    ManualChannel ui;
    std::vector<std::pair<std::string, int>> shown;
    const auto status = [&](std::string text, int position) {
        ui.channel.PostLatest(1, [&shown, text, position] { shown.emplace_back(text, position); });
    };
    // A wake-up with nothing posted shows nothing.
    ui.RunWakes();
    EXPECT_TRUE(shown.empty());
    status("一", 1);
    status("二", 2);
    // Two statuses under the same key 1 share one wake-up, and only the later one, "二", is shown.
    EXPECT_EQ(ui.wakes.size(), 1u);
    ui.RunWakes();
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"二", 2}}));
    // A spent wake-up brings nothing again.
    ui.RunWakes();
    EXPECT_EQ(shown.size(), 1u);
    status("三", -1);
    // Once the earlier wake-up has run, a new status needs a wake-up of its own.
    EXPECT_EQ(ui.wakes.size(), 1u);
}

TEST(UiChannel, ReportsKeepTheirOrderAndALaterStatusGoesLast)
{
    ManualChannel ui;
    std::vector<std::string> seen;
    // "status a" is replaced by "status b" under the same key, so it is never shown.
    ui.channel.PostLatest(1, [&] { seen.push_back("status a"); });
    ui.channel.Post([&] { seen.push_back("step 3"); });
    ui.channel.PostLatest(1, [&] { seen.push_back("status b"); });
    ui.channel.Post([&] { seen.push_back("step 4"); });
    ui.RunWakes();
    // A step clears the status line: the status posted after it must still be shown.
    EXPECT_EQ(seen, (std::vector<std::string>{"step 3", "status b", "step 4"}));
}

TEST(UiChannel, PostsFromAnotherThreadArrive)
{
    ManualChannel ui;
    int last = -1;
    // All 101 posts share key 1, so only the last, 100, survives; joining before RunWakes keeps
    // the check free of timing.
    std::thread worker([&] {
        for (int i = 0; i <= 100; ++i)
            ui.channel.PostLatest(1, [&last, i] { last = i; });
    });
    worker.join();
    ui.RunWakes();
    EXPECT_EQ(last, 100);
}

TEST(UiChannel, AClosedOrDestroyedChannelDeliversNothing)
{
    int delivered = 0;
    std::vector<std::function<void()>> wakes;
    {
        CUiChannel channel([&](std::function<void()> deliver) { wakes.push_back(std::move(deliver)); });
        channel.Post([&] { ++delivered; });
    }
    ASSERT_EQ(wakes.size(), 1u);
    // The wake-up outlives its channel; running it after the channel is destroyed must deliver
    // nothing.
    wakes[0]();

    ManualChannel ui;
    ui.channel.Post([&] {
        ++delivered;
        // Closing inside the first delivery stops the second post already queued and the one made
        // afterwards, so delivered ends at 1.
        ui.channel.Close();
    });
    ui.channel.Post([&] { ++delivered; });
    ui.RunWakes();
    ui.channel.Post([&] { ++delivered; });
    ui.RunWakes();
    EXPECT_EQ(delivered, 1);
}

TEST(SelectNotExistDir, CountsUpWhileTheFolderExists)
{
    const fs::path parent = MakeTempFolder("notexist");
    EXPECT_EQ(MakeNotExistPath(parent, "Course"), parent / "Course");
    fs::create_directory(parent / "Course");
    fs::create_directory(parent / "Course2");
    // With Course and Course2 both taken, the count goes on to Course3; the first numbered name
    // tried is 2.
    EXPECT_EQ(MakeNotExistPath(parent, "Course"), parent / "Course3");
    // A file of that name is no folder.
    std::ofstream(parent / "课程").put('x');
    EXPECT_EQ(MakeNotExistPath(parent, "课程"), parent / "课程");
    // A trailing separator on the parent gives the same path.
    EXPECT_EQ(MakeNotExistPath(parent.string() + "/", "Course"), parent / "Course3");
}

TEST(SelectNotExistDir, NewNamesArePlainNames)
{
    for (const char* good : {"Course", "课程 1", "a.b"})
        EXPECT_TRUE(IsPlainName(good)) << good;
    // The name with a NUL inside is built with its length, since a bare literal would end at the
    // NUL.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "/abs", std::string("a\0b", 3)})
        EXPECT_FALSE(IsPlainName(bad)) << bad;
}

TEST(SelectFolderLogic, BrowseUsesTheBrowserTheDialogAsksFor)
{
    std::vector<std::string> calls;
    CSelectFolderLogic::Browsers browsers;
    browsers.selectDir = [&](fs::path& result, const fs::path& initial) {
        calls.push_back("dir:" + initial.string());
        result = "/chosen";
        return true;
    };
    browsers.selectNotExistDir = [&](fs::path& result, const fs::path& initial, const std::string& name) {
        calls.push_back("new:" + initial.string() + ":" + name);
        return false;
    };
    // A dialog that needs an existing folder calls selectDir; one for a new folder calls
    // selectNotExistDir with its name "N".
    EXPECT_EQ(CSelectFolderLogic(true, "N").Browse("/start", browsers), "/chosen");
    // A cancelled browser empties the path box.
    EXPECT_EQ(CSelectFolderLogic(false, "N").Browse("/start", browsers), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"dir:/start", "new:/start:N"}));
}

TEST(SelectFolderLogic, OkChecksThePath)
{
    const fs::path folder = MakeTempFolder("selectfolder");
    const std::string existing = folder.string(), missing = (folder / "missing").string();
    struct Case {
        bool mustExist;
        std::string path;
        bool close;
        const char* message;
        MessageIcon icon;
    };
    // An empty path always warns; a must-exist dialog closes only on an existing folder, a
    // new-folder dialog only on a missing one.
    const Case cases[] = {
        {true, "", false, "请您选择一个文件夹", MessageIcon::Warning},
        {false, "", false, "请您选择一个文件夹", MessageIcon::Warning},
        {true, missing, false, "您选择的文件夹不存在，请您重新选择!", MessageIcon::Information},
        {true, existing, true, "", MessageIcon::None},
        {false, existing, false, "已有同名文件夹存在，请您重新选择!", MessageIcon::Information},
        {false, missing, true, "", MessageIcon::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.mustExist ? " must exist" : " new"));
        CSelectFolderLogic logic(c.mustExist, "");
        const auto verdict = logic.Confirm(c.path);
        EXPECT_EQ(verdict.close, c.close);
        EXPECT_EQ(verdict.message.text, c.message);
        EXPECT_EQ(verdict.message.caption, c.close ? "" : "提示");
        EXPECT_EQ(verdict.message.icon, c.icon);
        // The path is kept only when the verdict closes the dialog.
        EXPECT_EQ(logic.GetPath(), c.close ? c.path : "");
    }
}

TEST(WizardLogic, ButtonsFollowTheFlags)
{
    struct Case {
        unsigned long flags;
        bool back, nextShown, nextEnabled, finishShown, finishEnabled;
    };
    // Finish hides Next; PSWIZB_DISABLEDFINISH shows Finish disabled; with no flags Next still
    // shows, disabled.
    const Case cases[] = {
        {PSWIZB_BACK | PSWIZB_NEXT, true, true, true, false, false},
        {PSWIZB_NEXT, false, true, true, false, false},
        {0, false, true, false, false, false},
        {PSWIZB_BACK | PSWIZB_FINISH, true, false, false, true, true},
        {PSWIZB_BACK | PSWIZB_DISABLEDFINISH, true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const auto s = CWizardLogic::Buttons(c.flags);
        EXPECT_EQ(s.backEnabled, c.back);
        EXPECT_EQ(s.nextShown, c.nextShown);
        EXPECT_EQ(s.nextEnabled, c.nextEnabled);
        EXPECT_EQ(s.finishShown, c.finishShown);
        EXPECT_EQ(s.finishEnabled, c.finishEnabled);
    }
}

TEST(WizardLogic, AnswersLeadToPages)
{
    CWizardLogic logic;
    for (unsigned id : {100u, 200u, 300u})
        logic.AddPage(id);
    struct Case {
        int index;
        long answer;
        bool forward;
        std::optional<int> target;
    };
    // Answer 0 steps to the neighbour, with nullopt past either end; -1 stays on the page; any
    // other answer is a page id mapped to its index (300 to 2, 100 to 0), and an unknown id such
    // as 999 gives nullopt.
    const Case cases[] = {
        {0, 0, true, 1},
        {1, 0, true, 2},
        {2, 0, true, std::nullopt},
        {1, 0, false, 0},
        {0, 0, false, std::nullopt},
        {1, -1, true, 1},
        {0, 300, true, 2},
        {2, 100, false, 0},
        {0, 999, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.answer));
        EXPECT_EQ(logic.Target(c.index, c.answer, c.forward), c.target);
    }
    // Only the first page has Back disabled by default.
    EXPECT_FALSE(logic.DefaultButtons(0).backEnabled);
    EXPECT_TRUE(logic.DefaultButtons(1).backEnabled);
}
