// InitialNodes.txt as a table of files, the tick tree built from it, and the summary's section
// lines.

#include "coursestudio/CreateProjectWizardLogic.h"
#include "coursestudio/InitialNodes.h"
#include "foundation/Text.h"
#include "foundation/tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

const char* const kFourLines = "课程简介,-1,1,,1\n教学资源,2,-1,,0\n课件,-1,3,,1\n习题,-1,-1,,0";

struct ParseCase {
    const char* name;
    std::string text;
    bool accepted;
    size_t lines;
};

TEST(InitialNodesTest, FileFormatAsATable)
{
    const ParseCase cases[] = {
        {"the four-line example", kFourLines, true, 4},
        {"a final line break", std::string(kFourLines) + "\n", true, 4},
        {"an empty file", "", true, 0},
        {"only a line break", "\n", false, 0},
        {"an empty last line", std::string(kFourLines) + "\n\n", false, 0},
        {"a blank line inside", "课程简介,-1,1,,1\n\n教学资源,-1,-1,,0", false, 0},
        {"four fields", "课程简介,-1,-1,1", false, 0},
        {"six fields", "课程简介,-1,-1,,1,", false, 0},
        {"an empty last field counts", "课程简介,-1,-1,,", true, 1},
        {"a link beyond the last line", "课程简介,5,-1,,1", false, 0},
        {"a sibling link to line 0", "课程简介,-1,1,,1\n教学资源,-1,0,,1", false, 0},
        {"a child link to line 0", "课程简介,0,-1,,1", false, 0},
        {"a loop of siblings", "甲,-1,1,,1\n乙,-1,2,,1\n丙,-1,1,,1", false, 0},
        {"a line reached twice", "甲,2,1,,1\n乙,2,-1,,1\n丙,-1,-1,,1", false, 0},
        {"a line linking to itself", "甲,-1,1,,1\n乙,1,-1,,1", false, 0},
        {"a bad link on a line never reached", "甲,-1,-1,,1\n乙,9,-1,,1", false, 0},
        {"Windows line ends", "甲,-1,1,,1\r\n乙,-1,-1,,1\r\n", true, 2},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InitialNode> nodes{{"old"}};
        // Through the file, as the wizard reads it: CP936, text mode.
        Tamrovel::Testing::CTempFolder folder;
        const auto path = folder.Path() / "InitialNodes.txt";
        std::ofstream(path, std::ios::binary) << Tamrovel::ToCp936(c.text);
        EXPECT_EQ(LoadInitialNodes(path, nodes), c.accepted);
        EXPECT_EQ(nodes.size(), c.lines);
    }
    std::vector<InitialNode> nodes;
    EXPECT_FALSE(LoadInitialNodes("/nonexistent/InitialNodes.txt", nodes));
}

TEST(InitialNodesTest, FieldsAreReadLikeAtoi)
{
    std::vector<InitialNode> nodes;
    ASSERT_TRUE(ParseInitialNodes("第一章, 1x,-1,通用页面,01\n第一节,-1,-1,,2", nodes));
    EXPECT_EQ(nodes[0].Title, "第一章");
    EXPECT_EQ(nodes[0].FirstChild, 1);
    EXPECT_EQ(nodes[0].Page, "通用页面");
    EXPECT_TRUE(nodes[0].Selected);
    EXPECT_FALSE(nodes[1].Selected);
}

TEST(InitialNodesTest, TheExampleGivesTwoTopSectionsAndAMixedParent)
{
    std::vector<InitialNode> nodes;
    ASSERT_TRUE(ParseInitialNodes(kFourLines, nodes));
    const std::vector<InitialNodeItem> items = BuildNodeTree(nodes);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Line, 0);
    EXPECT_EQ(items[0].Parent, -1);
    EXPECT_EQ(items[1].Line, 1);
    EXPECT_EQ(items[1].Parent, -1);
    EXPECT_EQ(items[1].Children, (std::vector<int>{2, 3}));
    EXPECT_EQ(items[3].Line, 3);

    std::vector<TickState> states = ApplyNodeChecks(items, nodes);
    EXPECT_EQ(states, (std::vector<TickState>{TickState::Ticked, TickState::Mixed, TickState::Ticked, TickState::Clear}));

    // A mixed parent counts as selected, so that its ticked child is created under it.
    StoreNodeChecks(items, states, nodes);
    EXPECT_TRUE(nodes[1].Selected);
    EXPECT_TRUE(nodes[2].Selected);
    EXPECT_FALSE(nodes[3].Selected);

    SetItemTicked(items, states, 3, true);
    EXPECT_EQ(states[1], TickState::Ticked);
    SetItemTicked(items, states, 1, false);
    EXPECT_EQ(states, (std::vector<TickState>{TickState::Ticked, TickState::Clear, TickState::Clear, TickState::Clear}));
    StoreNodeChecks(items, states, nodes);
    EXPECT_FALSE(nodes[1].Selected);
    EXPECT_EQ(InitialNodeLines(nodes), "\r\n            课程简介");
}

TEST(InitialNodesTest, SummaryByteForByteForThreeLevels)
{
    std::vector<InitialNode> nodes;
    ASSERT_TRUE(ParseInitialNodes("课程简介,-1,1,,1\n"
                                  "教学资源,2,4,,1\n"
                                  "第一章,3,-1,,1\n"
                                  "第一节,-1,-1,,1\n"
                                  "习题,5,-1,,0\n"
                                  "答案,-1,-1,,1\n",
                                  nodes));
    CourseInfo course{7, "大学语文", "王老师"};
    const std::string summary = FillSummary(course, "语文", "/p/大学语文/课程网站", nodes, "简约蓝");
    EXPECT_EQ(summary, "课 程 名：大学语文\r\n"
                       "教 师 名：王老师\r\n"
                       "工 程 名：语文\r\n"
                       "路    径：/p/大学语文/课程网站\r\n"
                       "初始栏目：\r\n"
                       "            课程简介\r\n"
                       "            教学资源\r\n"
                       "              第一章\r\n"
                       "                第一节\r\n"
                       "模    板：简约蓝");
    EXPECT_EQ(InitialNodeLines({}), "");
}

}  // namespace
