// Drag and drop in the course tree with the mouse itself (button pressed on one item, moved over
// another, released): the section moves in the window and in the database, and a refused drop
// leaves both as they were.

#include "support/TreeCourse.h"
#include "support/TreeWindowFixture.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <functional>

using namespace Tamrovel::Test;
using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

using namespace TreeWindowTest;

class TreeMouseDragUiTest : public CTreeWindowTest {
protected:
    wxPoint CentreOnScreen(const wxTreeItemId& item) const
    {
        wxRect rect;
        EXPECT_TRUE(tree->GetBoundingRect(item, rect, true));
        return tree->ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
    }
    // Presses the left button on one item, moves over the other in small steps and releases it;
    // then lets events flow until the drop has had its effect (or a few seconds passed).
    void DragWithMouse(const wxTreeItemId& from, const wxTreeItemId& to, const std::function<bool()>& dropped)
    {
        const wxPoint start = CentreOnScreen(from), end = CentreOnScreen(to);
        wxUIActionSimulator mouse;
        mouse.MouseMove(start);
        PumpEvents(50ms);
        mouse.MouseDown();
        PumpEvents(50ms);
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            mouse.MouseMove(start + (end - start) * i / steps);
            PumpEvents(30ms);
        }
        mouse.MouseUp();
        PumpUntil(dropped, 10s);
        PumpEvents(100ms);
    }
};

TEST_F(TreeMouseDragUiTest, DraggedSectionMovesAndARefusedDropChangesNothing)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章");
    const int first = course.Add(chapter, "第一节");
    const int second = course.Add(chapter, "第二节");
    const int chapter2 = course.Add(3, "第二章");
    course.Add(chapter2, "第一节");
    tree->Fill(course);
    tree->ExpandAll();
    frame->Raise();
    PumpEvents(200ms);

    // 第二节 onto 第二章: it becomes 第二章's first child, in the window and in the database.
    CDialogHook hook(wxID_OK);
    DragWithMouse(ItemOf(second), ItemOf(chapter2), [&] { return course.ChildTitles(chapter2).size() == 2; });
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(ShownChildren(ItemOf(chapter2)), (std::vector<std::string>{"第二节", "第一节"}));
    EXPECT_EQ(ShownChildren(ItemOf(chapter)), (std::vector<std::string>{"第一节"}));
    EXPECT_EQ(course.ChildTitles(chapter2), (std::vector<std::string>{"第二节", "第一节"}));
    EXPECT_EQ(course.ChildTitles(chapter), (std::vector<std::string>{"第一节"}));
    EXPECT_TRUE(SaveWindowScreenshot(frame, kScreenshots / "coursestudio-tree-mouse-drag.png"));

    // 第一节 onto 第二章, which holds a 第一节 already: refused, nothing moves.
    tree->ExpandAll();
    PumpEvents(100ms);
    DragWithMouse(ItemOf(first), ItemOf(chapter2), [&] { return !hook.messages.empty(); });
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "父栏目下已有同名栏目存在！");
    EXPECT_EQ(ShownChildren(ItemOf(chapter)), (std::vector<std::string>{"第一节"}));
    EXPECT_EQ(ShownChildren(ItemOf(chapter2)), (std::vector<std::string>{"第二节", "第一节"}));
    EXPECT_EQ(course.ChildTitles(chapter), (std::vector<std::string>{"第一节"}));
    EXPECT_EQ(course.ChildTitles(chapter2), (std::vector<std::string>{"第二节", "第一节"}));
}

}  // namespace
