// The plan of a synchronisation on small pairs of node lists: same titles, system nodes, moved
// Ids, twin siblings, nodes an earlier run left unfinished, and elements that lead back up the tree.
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

// "id:action:target" per entry.
std::vector<std::string> Plan(const Package& source, const Package& target,
                              const std::function<bool(long)>& unfinished = {})
{
    std::vector<std::string> lines;
    for (const auto& entry : DiffTrees(source.Root(), target.Root(), unfinished))
        lines.push_back(std::to_string(entry.source.GetId()) + ":" + std::to_string(entry.action) + ":" +
                        std::to_string(entry.targetId));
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

TEST(TreeDiffText, ActionTexts)
{
    EXPECT_STREQ(ActionText(ActionNothing), "无操作");
    EXPECT_STREQ(ActionText(ActionAdd), "添加");
    EXPECT_STREQ(ActionText(ActionOverwrite), "覆盖");
}

}  // namespace
