// The plan of a synchronisation on small pairs of node lists: same titles, system nodes, moved
// Ids, twin siblings, nodes an earlier run left unfinished, and elements that lead back up the tree;
// on a list of 20,000 sections under one parent and a chain of sections 200 deep; and a plan
// stopped part-way.
#include "sync/mirroragent/TreeDiff.h"

#include "bookstore/XmlBookStore.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

// A package holding only a node list, opened on a store.
class Package {
public:
    Package(const std::string& name, const std::string& nodes)
        : m_path(fs::temp_directory_path() / ("diff-" + std::to_string(::getpid()) + "-" + name))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path / "data");
        fs::create_directories(m_path / "res");
        std::ofstream(m_path / "data" / "NodeList.xml", std::ios::binary)
            << ToCp936("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">" + nodes + "</Node></Book>");
        m_store.Open((m_path / "data").string() + ";" + (m_path / "res").string());
        const long rootId = 0;
        m_root.Open(&m_store, &rootId);
    }
    ~Package()
    {
        m_store.CloseIfOpen();
        fs::remove_all(m_path);
    }
    const CBookNode& Root() const { return m_root; }

private:
    fs::path m_path;
    CXmlBookStore m_store;
    CBookNode m_root;
};

// "id:action:target" per entry. Each entry names the entry of its parent element, which comes
// before it (none for a child of the root): the job makes each node's task under that one's.
std::vector<std::string> Plan(const Package& source, const Package& target,
                              const std::function<bool(long)>& unfinished = {}, const std::function<bool()>& stopped = {})
{
    std::vector<std::string> lines;
    const std::vector<PlanEntry> plan = DiffTrees(source.Root(), target.Root(), unfinished, stopped);
    for (size_t i = 0; i < plan.size(); ++i) {
        const PlanEntry& entry = plan[i];
        lines.push_back(std::to_string(entry.sourceId) + ":" + std::to_string(entry.action) + ":" +
                        std::to_string(entry.targetId));
        const long parentId = ReadLongAttribute(entry.element->parent, "Id", -1);
        if (entry.parent == -1) {
            EXPECT_EQ(parentId, 0) << "entry of " << entry.sourceId;
            continue;
        }
        const auto parent = static_cast<size_t>(entry.parent);
        EXPECT_LT(parent, i) << "entry of " << entry.sourceId;
        if (parent < i) {
            EXPECT_EQ(plan[parent].sourceId, parentId) << "entry of " << entry.sourceId;
        }
    }
    return lines;
}

struct DiffCase {
    const char* name;
    const char* source;
    const char* target;
    std::vector<std::string> plan;
};

class TreeDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(TreeDiff, PlansEachSourceNodeOnce)
{
    Package source("s", GetParam().source);
    Package target("t", GetParam().target);
    EXPECT_EQ(Plan(source, target), GetParam().plan);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TreeDiff,
    ::testing::Values(
        DiffCase{"OnlyRoots", "", "", {}},
        DiffCase{"MissingIsAddedWithChildren",
                 "<Node Id=\"5\" Title=\"第一章\"><Node Id=\"6\" Title=\"一节\"/></Node>",
                 "",
                 {"5:1:-1", "6:1:-1"}},
        DiffCase{
            "SameIdOverwrittenOnlyWhenTargetIsOlder",
            "<Node Id=\"5\" Title=\"甲\" TimeLastModified=\"20\"/><Node Id=\"6\" Title=\"乙\" TimeLastModified=\"20\"/>",
            "<Node Id=\"5\" Title=\"甲\" TimeLastModified=\"10\"/><Node Id=\"6\" Title=\"乙\" TimeLastModified=\"20\"/>",
            {"5:2:5", "6:0:6"}},
        DiffCase{"MovedIdIsOverwritten", "<Node Id=\"5\" Title=\"甲\"/>", "<Node Id=\"9\" Title=\"甲\"/>", {"5:2:9"}},
        DiffCase{"TitleElsewhereIsAddedEvenWhenTheIdExists",
                 "<Node Id=\"5\" Title=\"甲\"/>",
                 "<Node Id=\"8\" Title=\"乙\"><Node Id=\"5\" Title=\"甲\"/></Node>",
                 {"5:1:-1"}},
        DiffCase{"SystemNodes",
                 "<Node Id=\"5\" Title=\"#目录\" SystemNode=\"1\"/><Node Id=\"6\" Title=\"#索引\" SystemNode=\"1\"/>"
                 "<Node Id=\"7\" Title=\"附录\"/>",
                 "<Node Id=\"5\" Title=\"目录\"/><Node Id=\"17\" Title=\"#附录\" SystemNode=\"1\"/>",
                 {"5:0:5", "6:0:-1", "7:0:17"}},
        // An element below a node that repeats its Id would list that node's children again.
        DiffCase{"AnElementRepeatingAnAncestorsIdIsWalkedOnce",
                 "<Node Id=\"5\" Title=\"甲\"><Item Id=\"5\" Title=\"乙\"/><Node Id=\"6\" Title=\"丙\"><Item Id=\"0\"/></Node></Node>",
                 "<Node Id=\"5\" Title=\"甲\"><Item Id=\"5\" Title=\"乙\"/></Node>",
                 {"5:0:5", "6:1:-1"}},
        DiffCase{"SiblingsInStepThenApartAreMatchedByTitle",
                 "<Node Id=\"5\" Title=\"甲\"/><Node Id=\"6\" Title=\"乙\"/><Node Id=\"7\" Title=\"丙\"/>"
                 "<Node Id=\"8\" Title=\"甲\"/>",
                 "<Node Id=\"15\" Title=\"甲\"/><Node Id=\"17\" Title=\"丙\"/><Node Id=\"16\" Title=\"乙\"/>"
                 "<Node Id=\"18\" Title=\"甲\"/>",
                 {"5:2:15", "6:2:16", "7:2:17", "8:2:18"}},
        DiffCase{"TwinSiblingsTakeOneTargetEach",
                 "<Node Id=\"5\" Title=\"练习\"/><Node Id=\"6\" Title=\"练习\"/><Node Id=\"7\" Title=\"练习\"/>",
                 "<Node Id=\"15\" Title=\"练习\"/><Node Id=\"16\" Title=\"练习\"/>",
                 {"5:2:15", "6:2:16", "7:1:-1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TreeDiffUnfinished, ANodeAnEarlierRunLeftIsOverwrittenWhateverTheTimes)
{
    Package source(
        "s",
        "<Node Id=\"5\" Title=\"甲\" TimeLastModified=\"20\"/><Node Id=\"6\" Title=\"乙\" TimeLastModified=\"20\"/>");
    Package target(
        "t",
        "<Node Id=\"5\" Title=\"甲\" TimeLastModified=\"30\"/><Node Id=\"6\" Title=\"乙\" TimeLastModified=\"30\"/>");
    EXPECT_EQ(Plan(source, target), (std::vector<std::string>{"5:0:5", "6:0:6"}));
    EXPECT_EQ(Plan(source, target, [](long id) { return id == 6; }), (std::vector<std::string>{"5:0:5", "6:2:6"}));
}

std::string Section(long id, const std::string& title, long time, const std::string& children = "")
{
    return "<Node Id=\"" + std::to_string(id) + "\" Title=\"" + title + "\" TimeLastModified=\"" +
           std::to_string(time) + "\">" + children + "</Node>";
}

// The target lists the sections the other way round: matching goes by title, not by place. Every
// seventh section is missing there, every third has another Id, odd ones are older there; a
// thousand twins at the end find the first 500 of theirs.
TEST(TreeDiffLarge, AFlatListOfManySectionsIsMatchedByTitle)
{
    const long count = 20000, twins = 1000;
    std::string source, target;
    std::vector<std::string> targetSections, expected;
    for (long i = 1; i <= count; ++i) {
        const std::string title = "第" + std::to_string(i) + "节";
        source += Section(i, title, 20);
        const long targetId = i % 3 == 0 ? i + count : i;
        if (i % 7 != 0)
            targetSections.push_back(Section(targetId, title, i % 2 != 0 ? 10 : 20));
        const long action = i % 7 == 0 ? ActionAdd : (targetId != i || i % 2 != 0) ? ActionOverwrite : ActionNothing;
        expected.push_back(std::to_string(i) + ":" + std::to_string(action) + ":" +
                           std::to_string(i % 7 == 0 ? -1 : targetId));
    }
    for (auto section = targetSections.rbegin(); section != targetSections.rend(); ++section)
        target += *section;
    for (long k = 1; k <= twins; ++k) {
        source += Section(count + k, "练习", 20);
        if (k <= twins / 2)
            target += Section(3 * count + k, "练习", 20);
        expected.push_back(std::to_string(count + k) + (k <= twins / 2 ? ":2:" + std::to_string(3 * count + k) : ":1:-1"));
    }
    Package sourcePackage("s", source);
    Package targetPackage("t", target);
    EXPECT_EQ(Plan(sourcePackage, targetPackage), expected);
}

// Each level matched under its matched parent; below the first level the target lacks, all is added.
TEST(TreeDiffLarge, ADeepChainIsPlannedParentsFirst)
{
    const long depth = 200, shared = 190;
    std::string source, target;
    std::vector<std::string> expected;
    for (long i = depth; i >= 1; --i) {
        const std::string title = "第" + std::to_string(i) + "层";
        source = Section(i, title, 20, source);
        if (i <= shared)
            target = Section(1000 + i, title, 20, target);
        else if (i == shared + 1)
            target = Section(1000 + i, "别的", 20);
    }
    for (long i = 1; i <= depth; ++i)
        expected.push_back(std::to_string(i) + (i <= shared ? ":2:" + std::to_string(1000 + i) : ":1:-1"));
    Package sourcePackage("s", source);
    Package targetPackage("t", target);
    EXPECT_EQ(Plan(sourcePackage, targetPackage), expected);
}

// A stop that comes while the walk is under way (the user's Esc) ends the plan where it got: the
// sections walked so far, parents first, as the whole plan begins, and the stop is not asked again.
TEST(TreeDiffStop, AStopPartWayEndsThePlanWhereItGot)
{
    std::string source, target;
    for (long chapter = 1; chapter <= 100; ++chapter) {
        std::string sections;
        for (long k = 1; k <= 10; ++k)
            sections += Section(chapter * 100 + k, "第" + std::to_string(k) + "节", 20);
        source += Section(chapter, "第" + std::to_string(chapter) + "章", 20, sections);
        if (chapter % 2 == 0)
            target += Section(chapter, "第" + std::to_string(chapter) + "章", 10);
    }
    Package sourcePackage("s", source);
    Package targetPackage("t", target);
    const std::vector<std::string> whole = Plan(sourcePackage, targetPackage);
    ASSERT_EQ(whole.size(), 1100u);

    int asked = 0;
    const std::vector<std::string> cut = Plan(sourcePackage, targetPackage, {}, [&] { return ++asked >= 2; });
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(cut.empty());
    EXPECT_LT(cut.size(), whole.size());
    EXPECT_EQ(cut, std::vector<std::string>(whole.begin(), whole.begin() + static_cast<long>(cut.size())));
}

TEST(TreeDiffText, ActionTexts)
{
    EXPECT_STREQ(ActionText(ActionNothing), "无操作");
    EXPECT_STREQ(ActionText(ActionAdd), "添加");
    EXPECT_STREQ(ActionText(ActionOverwrite), "覆盖");
}

}  // namespace
