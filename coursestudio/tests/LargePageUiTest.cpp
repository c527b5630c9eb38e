// A page of 2 GB that takes a few kilobytes of the disk, in CourseStudio's frame on a copy of the
// sample course: the pane shows the notice that names the page and its size instead of the page,
// the next section shows as it always does, the editor refuses it with the same words, and neither
// this program nor the web engine's processes it started grow beyond the bound.
#include "support/StudioSteps.h"
#include "support/StudioUiKit.h"

#include "coursestudio/windows/BookShowView.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/MainFrame.h"
#include "foundation/tests/support/PeakMemory.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace StudioSteps;
using Tamrovel::Test::CDialogHook;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";
// Each process of the pane with the engine's own processes: what they take showing the sample
// course, with room to spare. Showing the page of 2 GB took the engine past 2.9 GB.
constexpr std::uint64_t kMemoryBound = std::uint64_t{700} << 20;

// The processes started below the process (its children, theirs, and so on).
std::vector<pid_t> Descendants(pid_t parent)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    for (dirent* entry = proc ? ::readdir(proc) : nullptr; entry; entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == parent)
                found.push_back(pid);
    }
    if (proc)
        ::closedir(proc);
    for (size_t i = 0, n = found.size(); i < n; ++i)
        for (const pid_t below : Descendants(found[i]))
            found.push_back(below);
    return found;
}

}  // namespace

TEST(LargePageUiTest, ThePaneShowsANoticeInsteadOfAPageOfTwoGigabytesAndThenTheNextSection)
{
    CStudioUiKit kit{"ShowStartupDlg=0\r\n"};
    const fs::path page = kit.Project().parent_path() / "Data" / "Courseware" / "NodeResource" / "N4" / "Content.htm";
    Tamrovel::Testing::MakeSparsePage(page, std::uint64_t{2} << 30);
    CDialogHook none(wxID_OK, [](wxDialog* dialog) {
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
        return int(wxID_CANCEL);
    });
    ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}) && kit.App().IsCourseOpen());
    CMainFrame& frame = *kit.App().GetMainFrame();
    ASSERT_TRUE(Tamrovel::Testing::ResetPeakResident());

    const std::string notice = "网页 " + page.string() + " 有 2.0 GB，超过了上限 32 MB，这里不显示它。";
    ASSERT_TRUE(SelectSection(frame, IdOf(frame, "课程简介")));
    EXPECT_NE(ContentText(frame, notice, 30s).find(notice), std::string::npos);
    EXPECT_TRUE(Tamrovel::Test::WaitUntilDrawnSteady(frame.GetCurrentView()->GetScreenRect(),
                                                     kShots / "coursestudio-pane-drawn.png", 20s));
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-large-page.png"));

    ASSERT_TRUE(SelectSection(frame, IdOf(frame, "课后练习")));
    const std::string next = ContentText(frame, "习题与测验", 30s);
    EXPECT_NE(next.find("习题与测验"), std::string::npos) << next;
    EXPECT_EQ(next.find("2.0 GB"), std::string::npos);
    EXPECT_EQ(PaneSection(frame), IdOf(frame, "课后练习"));
    EXPECT_TRUE(Tamrovel::Test::WaitUntilDrawnSteady(frame.GetCurrentView()->GetScreenRect(),
                                                     kShots / "coursestudio-pane-drawn.png", 20s));
    EXPECT_TRUE(Tamrovel::Test::SaveWindowScreenshot(&frame, kShots / "coursestudio-after-large-page.png"));

    // 编辑内容 of the large page: it is refused, saying why, and the page is never read.
    ASSERT_TRUE(SelectSection(frame, IdOf(frame, "课程简介")));
    CBookTreeView& tree = *frame.GetBookTreeView();
    ASSERT_TRUE(Tamrovel::Test::PumpUntil([&] { return tree.GetSelectedNode() != nullptr; }, 5s));
    const size_t shown = none.messages.size();
    tree.EditNodeFile();
    Tamrovel::Test::PumpEvents(500ms);
    ASSERT_EQ(none.messages.size(), shown + 1);
    EXPECT_EQ(none.messages.back().text, "网页 " + page.string() + " 有 2.0 GB，超过了上限 32 MB，无法编辑。");
    EXPECT_EQ(none.messages.back().caption, "错误");
    // The editor is not opened over a page it could not read, so no save can write over the page.
    EXPECT_FALSE(PaneShows(frame, ViewEditor));
    EXPECT_EQ(fs::file_size(page), std::uint64_t{2} << 30);

    EXPECT_LT(Tamrovel::Testing::PeakResidentBytes(), kMemoryBound) << "CourseStudio itself";
    const std::vector<pid_t> engine = Descendants(::getpid());
    EXPECT_FALSE(engine.empty()) << "no process of the web engine was found";
    for (const pid_t pid : engine)
        EXPECT_LT(Tamrovel::Testing::PeakResidentBytes(pid), kMemoryBound) << "process " << pid;
}

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
