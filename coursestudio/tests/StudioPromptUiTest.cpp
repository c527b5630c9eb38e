// The status boxes of CourseStudio's prompt: at the start (CNoStatusWait) a status makes its box
// only when a question or a hold would show it, boxes of nested steps come up together, and a step
// ended before its inner one leaves nothing behind; elsewhere a status shows its box at once.

#include "coursestudio/windows/StudioPrompt.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>

using namespace Tamrovel::Test;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

// The status boxes on the screen: every shown dialog not on its way out.
int StatusBoxes()
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        count += dialog && dialog->IsShown() && !wxTheApp->IsScheduledForDestruction(dialog);
    }
    return count;
}

}  // namespace

TEST(StudioPromptUiTest, AStatusOfTheStartComesUpOnlyForWhatIsAskedOrHeldOverIt)
{
    CStudioPrompt prompt([] { return nullptr; }, nullptr);
    CStudioPrompt::CNoStatusWait start(prompt);
    CDialogHook hook(wxID_OK);
    int boxesAtQuestion = -1;
    hook.onMessage = [&] { boxesAtQuestion = StatusBoxes(); };

    auto status = prompt.BeginStatus();
    status->OnStatus("正在读取课程信息...", -1);
    status->OnStatus("正在验证课程信息...", -1);
    EXPECT_EQ(0, StatusBoxes());
    prompt.MessageBox("课程信息不符", "错误", Tamrovel::MessageButtons::Ok, Tamrovel::MessageIcon::Error);
    EXPECT_EQ(1, boxesAtQuestion);
    ASSERT_EQ(1u, hook.messages.size());
    // Made once, the box stays with its step and goes with it.
    status->OnStatus("正在检查模板文件...", -1);
    EXPECT_EQ(1, StatusBoxes());
    status.reset();
    EXPECT_EQ(0, StatusBoxes());

    // A hold shows the box it holds.
    status = prompt.BeginStatus();
    status->OnStatus("正在关闭课程...", -1);
    EXPECT_EQ(0, StatusBoxes());
    prompt.HoldStatus(1);
    EXPECT_EQ(1, StatusBoxes());
    status.reset();
    EXPECT_EQ(0, StatusBoxes());
}

TEST(StudioPromptUiTest, NestedStatusesOfTheStartComeUpTogetherAndAnEndedOneStaysAway)
{
    CStudioPrompt prompt([] { return nullptr; }, nullptr);
    CStudioPrompt::CNoStatusWait start(prompt);
    CDialogHook hook(wxID_OK);
    std::vector<int> boxesAtQuestions;
    hook.onMessage = [&] { boxesAtQuestions.push_back(StatusBoxes()); };
    const auto ask = [&] {
        prompt.MessageBox("请您重试", "错误", Tamrovel::MessageButtons::Ok, Tamrovel::MessageIcon::Error);
    };

    auto outer = prompt.BeginStatus();
    outer->OnStatus("正在验证课程信息...", -1);
    auto inner = prompt.BeginStatus();
    inner->OnStatus("正在验证密码...", -1);
    ask();
    // The outer step ends first: its box goes, the inner one stays and no question brings it back.
    outer.reset();
    EXPECT_EQ(1, StatusBoxes());
    ask();
    inner.reset();
    EXPECT_EQ(0, StatusBoxes());
    // Only an unshown step left: the question brings up its box alone.
    auto first = prompt.BeginStatus();
    auto second = prompt.BeginStatus();
    first->OnStatus("正在读取课程信息...", -1);
    first.reset();
    ask();
    EXPECT_EQ((std::vector<int>{2, 1, 1}), boxesAtQuestions);
}

TEST(StudioPromptUiTest, AStatusAfterTheStartShowsItsBoxAtOnce)
{
    CStudioPrompt prompt([] { return nullptr; }, nullptr);
    {
        CStudioPrompt::CNoStatusWait start(prompt);
    }
    auto status = prompt.BeginStatus();
    status->OnStatus("正在关闭课程...", -1);
    EXPECT_EQ(1, StatusBoxes());
    status.reset();
    EXPECT_EQ(0, StatusBoxes());
}
