// Node ids: random ids, references rewritten on a clash (12 must not touch 123), and the
// renumbering rolled back when the node list cannot be written.

#include "support/PackageFolder.h"

#include "bookstore/BookNode.h"
#include "bookstore/NodeContent.h"
#include "bookstore/XmlBookStore.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace fs = std::filesystem;

namespace {

// Appends a page with the given Id under parent. The Id is set before AppendChild, because
// appending is where a clash with a resident Id is resolved. With innerLinks the node also gets
// InnerLinkCount 2 and is saved again.
void AppendPage(CBookNode& parent, long id, const std::string& html, bool innerLinks)
{
    CBookNode node;
    node.SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(id)));
    parent.AppendChild(node);
    CPageContent page(html);
    node.SetContent(page);
    if (innerLinks) {
        node.SetAttribute("InnerLinkCount", CXmlValue::Int(2));
        node.Save();
    }
}

// Appends a link node of content type 6 whose ContentNodeId names target as decimal text, a
// reference that a move of target must rewrite.
void AppendInSiteLink(CBookNode& parent, long id, long target)
{
    CBookNode node;
    node.SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(id)));
    parent.AppendChild(node);
    CFixedContent link(6, 0.0, "a/Content.htm");
    node.SetContent(link);
    node.SetAttribute("ContentNodeId", CXmlValue::Text(std::to_string(target)));
    node.Save();
}

}  // namespace

TEST(NodeIds, RandomIdsStayInTheirRange)
{
    // Over 20000 draws every Id must lie in 0..0x7FFF7FFF, and no draw may set bit 0x8000.
    bool lowHalfBitSeen = false;
    for (int i = 0; i < 20000; ++i) {
        const long id = GenerateRandomId();
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 0x7FFF7FFF);
        lowHalfBitSeen = lowHalfBitSeen || (id & 0x8000) != 0;
    }
    EXPECT_FALSE(lowHalfBitSeen);
}

TEST(NodeIds, ReferencesEndAtANonDigit)
{
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"../../Courseware/Book/12/res/a.gif", "../../Courseware/Book/77/res/a.gif"},
        {"../../Courseware/Book/123/res/a.gif", "../../Courseware/Book/123/res/a.gif"},
        {"../../Courseware/Book/12", "../../Courseware/Book/77"},
        {"a../../Courseware/Book/12\"../../Courseware/Book/1234../../Courseware/Book/12/",
         "a../../Courseware/Book/77\"../../Courseware/Book/1234../../Courseware/Book/77/"},
        {"no reference", "no reference"},
    };
    // A reference is rewritten only when its digits end at a non-digit or at the text's end:
    // moving 12 to 77 changes "Book/12/res" and a bare "Book/12", but not "Book/123/res" or
    // "Book/1234".
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceIdReferences(c.text, "../../Courseware/Book/", 12, 77), c.expected) << c.text;
    // The same rule applies under another prefix, where the number ends at "#".
    EXPECT_EQ(ReplaceIdReferences("ViewInnerHtml.asp?NodeId=12#top", "ViewInnerHtml.asp?NodeId=", 12, 5),
              "ViewInnerHtml.asp?NodeId=5#top");
}

namespace {

// Id 12 is referenced from its own HTML, from page 50 and from link 60, with 123 beside it as a
// near miss. Appending a new 12 must move only the resident node, with its files and every
// reference, whether lookups use the Id table or a walk.
void CheckClash(bool idIndex)
{
    CPackageFolder package;
    CXmlBookStore store;
    package.OpenStore(store);
    store.UseIdIndex(idIndex);
    std::vector<std::pair<long, long>> moves;
    // Records each move of a resident node with its old and new Id.
    store.OnIdChanged = [&](long oldId, long newId) { moves.emplace_back(oldId, newId); };
    CBookNode root = OpenNode(store, 0);

    // Folder 12 holds a file, which must follow the node to its new Id.
    fs::create_directories(package.ResourceFolder() / "12/res");
    AppendPage(root, 12,
               "<img src=\"../../Courseware/Book/12/res/a.gif\"><img src=\"../../Courseware/Book/123/res/b.gif\">",
               false);
    WriteFileBytes(package.ResourceFolder() / "12/res/a.gif", "gif");
    AppendPage(root, 123, "<p>123</p>", false);
    AppendPage(root, 50,
               "<a href=\"ViewInnerHtml.asp?NodeId=12\">a</a><a href=\"ViewInnerHtml.asp?NodeId=123\">b</a>"
               "<img src=\"../../Courseware/Book/12/res/a.gif\">",
               true);
    AppendInSiteLink(root, 60, 12);
    AppendInSiteLink(root, 61, 123);

    CBookNode incoming;
    incoming.SetAttribute("Id", CXmlValue::Int(12));
    incoming.SetAttribute("Title", CXmlValue::Text("新"));
    // Appending a second 12 is the clash: the resident node takes a fresh Id and the incoming one
    // keeps 12.
    root.AppendChild(incoming);

    ASSERT_EQ(moves.size(), 1u);
    const long moved = moves[0].second;
    EXPECT_EQ(moves[0].first, 12);
    EXPECT_NE(moved, 12);

    // A second store reads the files back, so the checks see what was written to disk.
    CXmlBookStore reread;
    package.OpenStore(reread);
    EXPECT_EQ(OpenNode(reread, 12).GetAttribute("Title", CXmlValue()).ToText(), "新");
    EXPECT_EQ(OpenNode(reread, 12).GetLongAttribute("TimeCreated", -1), -1);
    const std::string m = std::to_string(moved);
    // In the moved page only the reference to 12 changes; the one to 123 stays.
    EXPECT_EQ(OpenNode(reread, moved).GetContent(),
              "<img src=\"../../Courseware/Book/" + m + "/res/a.gif\"><img src=\"../../Courseware/Book/123/res/b.gif\">");
    EXPECT_TRUE(fs::exists(package.ResourceFolder() / m / "res/a.gif"));
    EXPECT_FALSE(fs::exists(package.ResourceFolder() / "12"));
    EXPECT_FALSE(fs::exists(package.DataFolder() / "12.xml"));
    EXPECT_EQ(OpenNode(reread, 50).GetContent(), "<a href=\"ViewInnerHtml.asp?NodeId=" + m +
                                                     "\">a</a><a href=\"ViewInnerHtml.asp?NodeId=123\">b</a>"
                                                     "<img src=\"../../Courseware/Book/" +
                                                     m + "/res/a.gif\">");
    // Link 60 now names the moved node, while link 61's reference to 123 is untouched.
    EXPECT_EQ(GetAttributeText(OpenNode(reread, 60).GetElement(), "ContentNodeId"), m);
    EXPECT_EQ(GetAttributeText(OpenNode(reread, 61).GetElement(), "ContentNodeId"), "123");
    EXPECT_EQ(OpenNode(reread, 123).GetContent(), "<p>123</p>");
    // The first store's lookups, by table or by walk, already follow the move.
    EXPECT_EQ(store.SelectNodeById(12), OpenNode(store, 12).GetElement());
    EXPECT_EQ(GetAttributeText(store.SelectNodeById(moved), "Id"), m);
}

}  // namespace

TEST(NodeIds, AClashMovesTheResidentNodeWithItsFilesAndReferences)
{
    CheckClash(false);
}

TEST(NodeIds, TheIdIndexFollowsTheMove)
{
    CheckClash(true);
}

TEST(NodeIds, ARenumberingThatCannotBeSavedIsRolledBack)
{
    CPackageFolder package;
    CXmlBookStore store;
    package.OpenStore(store);
    CBookNode root = OpenNode(store, 0);
    AppendPage(root, 12, "<img src=\"../../Courseware/Book/12/res/a.gif\">", false);
    WriteFileBytes(package.ResourceFolder() / "12/res/a.gif", "gif");
    // These snapshots are compared after the failed moves to show the files are untouched.
    const std::string nodeList = ReadFileBytes(package.NodeList());
    const std::string document = ReadFileBytes(package.DataFolder() / "12.xml");

    // A folder in the node list's place: the rename over it fails.
    fs::remove(package.NodeList());
    fs::create_directory(package.NodeList());
    CBookNode resident = OpenNode(store, 12);
    // The failed write must undo the renumbering: the wrapper and the element keep Id 12, and no
    // folder or document named 77 appears.
    EXPECT_THROW(resident.ChangeId(77), Tamrovel::CRunException);
    EXPECT_EQ(resident.GetId(), 12);
    EXPECT_EQ(GetAttributeText(resident.GetElement(), "Id"), "12");
    EXPECT_TRUE(fs::exists(package.ResourceFolder() / "12/res/a.gif"));
    EXPECT_FALSE(fs::exists(package.ResourceFolder() / "77"));
    EXPECT_FALSE(fs::exists(package.DataFolder() / "77.xml"));
    EXPECT_EQ(ReadFileBytes(package.DataFolder() / "12.xml"), document);
    // Puts the saved node list back before the next case.
    fs::remove(package.NodeList());
    WriteFileBytes(package.NodeList(), nodeList);

    // A page without its document cannot move: nothing changes.
    fs::remove(package.DataFolder() / "12.xml");
    // With 12.xml gone, the move fails before anything is written: the resource file stays and the
    // list is unchanged byte for byte.
    CBookNode again = OpenNode(store, 12);
    EXPECT_THROW(again.ChangeId(77), Tamrovel::CRunException);
    EXPECT_TRUE(fs::exists(package.ResourceFolder() / "12/res/a.gif"));
    EXPECT_EQ(ReadFileBytes(package.NodeList()), nodeList);
    // Nor onto its own Id or one in use.
    EXPECT_THROW(again.ChangeId(12), Tamrovel::CRunException);
    // 0 is the root's Id, in use since OpenNode(store, 0) above.
    EXPECT_THROW(again.ChangeId(0), Tamrovel::CRunException);
}
