// Matching nodes by title across two trees, parents, and taking over an Id held elsewhere.

#include "support/PackageFolder.h"

#include "bookstore/BookNode.h"
#include "bookstore/BookNodeList.h"
#include "bookstore/XmlBookStore.h"

#include "foundation/Text.h"

#include <gtest/gtest.h>

namespace {

const char* kNodeList = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">"
                        "<Node Id=\"10\" Title=\"第一章\"><Node Id=\"13\" Title=\"一节\" TimeLastModified=\"99\"/></Node>"
                        "<Node Id=\"11\" Title=\"第一章\"/>"
                        "<Node Id=\"12\" Title=\"＃目录\" SystemNode=\"1\"/>"
                        "</Node></Book>";

TEST(NodeMatching, ComparisonTitlesFindTheFirstChildAndSystemNodesLoseTheirMarker)
{
    CPackageFolder package(Tamrovel::ToCp936(kNodeList));
    CXmlBookStore store;
    package.OpenStore(store);
    CBookNode root = OpenNode(store, 0);
    CBookNode found;
    // Both 10 and 11 match this title; the search returns 10, the first in document order.
    ASSERT_TRUE(root.FindChildByTitle(found, "第一章"));
    EXPECT_EQ(found.GetId(), 10);
    // A system node matches by its title without the ＃, though GetTitle still returns it with the
    // marker, and searching with the marker fails.
    ASSERT_TRUE(root.FindChildByTitle(found, "目录"));
    EXPECT_EQ(found.GetId(), 12);
    EXPECT_TRUE(found.IsSystemNode());
    EXPECT_EQ(found.GetTitle(), "＃目录");
    EXPECT_FALSE(root.FindChildByTitle(found, "＃目录"));
    // Only direct children are searched, and 13 sits under 10.
    EXPECT_FALSE(root.FindChildByTitle(found, "一节"));

    CBookNode inner = OpenNode(store, 13);
    EXPECT_EQ(inner.GetTimeLastModified(), 99);
    EXPECT_FALSE(inner.IsSystemNode());
    EXPECT_EQ(inner.GetParentId(), 10);
    CBookNode parent;
    inner.GetParent(parent);
    EXPECT_EQ(parent.GetId(), 10);
    // The root has no parent, so -1.
    EXPECT_EQ(root.GetParentId(), -1);
}

TEST(NodeMatching, TakingAnIdMovesTheNodeThatHeldIt)
{
    CPackageFolder package(Tamrovel::ToCp936(kNodeList));
    CXmlBookStore store;
    package.OpenStore(store);
    CBookNode inner = OpenNode(store, 13);
    // 13 takes Id 11 and keeps its own title; the node that held 11 is renumbered.
    inner.SetIdMovingOther(11);
    EXPECT_EQ(inner.GetId(), 11);
    EXPECT_EQ(inner.GetTitle(), "一节");
    CBookNode root = OpenNode(store, 0);
    CBookNode twin;
    ASSERT_TRUE(root.FindChildByTitle(twin, "第一章"));
    CBookNode second;
    // The former 11 still exists under a fresh Id.
    CBookChildList children;
    ASSERT_TRUE(root.GetChildren(children));
    // Index 1 is the root's second child, the node that held 11.
    children.GetAt(second, 1);
    EXPECT_EQ(second.GetTitle(), "第一章");
    EXPECT_NE(second.GetId(), 11);
    EXPECT_NE(second.GetId(), 13);

    store.CloseIfOpen();
    EXPECT_FALSE(store.IsOpen());
    // A second CloseIfOpen on a closed store must not throw.
    store.CloseIfOpen();
}

}  // namespace
