// The XML layer and the node store on small packages: loading (hostile documents included),
// the attribute cache, nodes and their children, content kinds and content documents.

#include "support/PackageFolder.h"

#include "bookstore/BookNodeList.h"
#include "bookstore/NodeContent.h"
#include "bookstore/XmlBookStore.h"

#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <ctime>

using Tamrovel::COM::CCOMException;
namespace fs = std::filesystem;

namespace {

CBookNode NewNode(long id, const std::string& title)
{
    CBookNode node;
    if (id != -1)
        node.SetAttribute("Id", CXmlValue::Int(id));
    node.SetAttribute("Title", CXmlValue::Text(title));
    return node;
}

// A page node with the text, appended under parent.
CBookNode AppendPage(CBookNode& parent, long id, const std::string& text)
{
    CBookNode node = NewNode(id, "页");
    parent.AppendChild(node);
    CPageContent content(text);
    node.SetContent(content);
    return node;
}

}  // namespace

TEST(XmlStore, SourceTextsAndNodeLists)
{
    CPackageFolder package;
    struct Case {
        std::string source;
        long code;  // 0: opens
    } cases[] = {
        {package.Source(), 0},
        {package.Source() + ";extra", 0},
        {package.DataFolder().string(), CXmlBookStore::InvalidSource},
        {"", CXmlBookStore::InvalidSource},
        {";" + package.ResourceFolder().string(), CXmlBookStore::InvalidSource},
        {(package.Path() / "nowhere").string() + ";" + package.ResourceFolder().string(), CDomDocument::LoadFailed},
    };
    for (const Case& c : cases) {
        CXmlBookStore store;
        if (c.code == 0) {
            store.Open(c.source);
            EXPECT_TRUE(store.IsOpen());
            EXPECT_EQ(store.GetNodeListPath(), package.NodeList());
            EXPECT_NE(store.SelectNodeById(0), nullptr);
            continue;
        }
        try {
            store.Open(c.source);
            ADD_FAILURE() << "opened: " << c.source;
        } catch (const CCOMException& e) {
            EXPECT_EQ(e.Error(), c.code) << c.source;
            EXPECT_FALSE(store.IsOpen());
        }
    }
}

TEST(XmlStore, HostileDocumentsAreRefusedWithoutExpansion)
{
    const std::string secret = "/etc/hostname";
    const std::string documents[] = {
        // An external entity that would read a local file, and one from the network.
        "<?xml version=\"1.0\"?><!DOCTYPE Book [<!ENTITY x SYSTEM \"file://" + secret +
            "\">]><Book><Node Id=\"0\" Title=\"&x;\"/></Book>",
        "<?xml version=\"1.0\"?><!DOCTYPE Book SYSTEM \"http://127.0.0.1:9/book.dtd\"><Book><Node Id=\"0\"/></Book>",
        // A billion laughs.
        "<?xml version=\"1.0\"?><!DOCTYPE Book [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
        "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]><Book><Node Id=\"0\" Title=\"&i;\">&i;</Node></Book>",
        // An entity that was never declared, a broken document, nothing at all.
        "<?xml version=\"1.0\"?><Book><Node Id=\"0\" Title=\"&x;\"/></Book>",
        "<?xml version=\"1.0\"?><Book><Node Id=\"0\"></Book>",
        "",
    };
    for (const std::string& text : documents) {
        CPackageFolder package(text);
        CXmlBookStore store;
        try {
            package.OpenStore(store);
            ADD_FAILURE() << "loaded: " << text.substr(0, 80);
        } catch (const CCOMException& e) {
            EXPECT_EQ(e.Error(), CDomDocument::LoadFailed);
            EXPECT_NE(std::string(e.what()).find("NodeList.xml"), std::string::npos) << e.what();
        }
        // A content document is read the same way.
        CPackageFolder pages;
        CXmlBookStore pageStore;
        pages.OpenStore(pageStore);
        CBookNode root = OpenNode(pageStore, 0);
        CBookNode page = NewNode(5, "页");
        root.AppendChild(page);
        page.SetAttribute("ContentType", CXmlValue::Int(0));
        page.WriteAttributes();
        WriteFileBytes(pages.DataFolder() / "5.xml", text);
        EXPECT_THROW(page.GetContent(), CCOMException) << text.substr(0, 80);
    }
}

TEST(XmlStore, ANodeListWhoseIdsRepeatOrLeaveTheRangeIsRefusedNamingTheId)
{
    const struct {
        const char* nodes;
        const char* id;
    } cases[] = {
        {"<Node Id=\"0\" Title=\"r\"><Node Id=\"0\" Title=\"c\"/></Node>", "0"},
        {"<Node Id=\"0\"><Node Id=\"7\"><Node Id=\"8\"><Node Id=\"7\"/></Node></Node></Node>", "7"},
        {"<Node Id=\"0\"><Node Id=\"5\"/><Node Id=\"5\"/></Node>", "5"},
        // Nodes are found by the text of their Id: one the store does not write names no node.
        {"<Node Id=\"0\"><Node Id=\"5\"><Node Id=\"05\"/></Node></Node>", "“05”"},
        {"<Node Id=\"0\"><Node Id=\"x\"/></Node>", "“x”"},
        // Beyond 32 bits an Id would be cut to another one (4294967301 to 5) or to the largest.
        {"<Node Id=\"0\"><Node Id=\"4294967301\"/></Node>", "4294967301"},
        {"<Node Id=\"0\"><Node Id=\"99999999999999999999\"/></Node>", "99999999999999999999"},
        {"<Node Id=\"0\"><Node Id=\" 2147483648x\"/></Node>", "“ 2147483648x”"},
        {"<Node Id=\"0\"><Node Id=\"-2147483649\"/></Node>", "-2147483649"},
        // Below 0 an Id is no section of the course: the root alone is 0.
        {"<Node Id=\"0\"><Node Id=\"-5\"/></Node>", "-5"},
        {"<Node Id=\"0\"><Node Id=\"-1\"/></Node>", "-1"},
        {"<Node Id=\"0\"><Node Id=\"-2147483648\"/></Node>", "-2147483648"},
        // Any element below a node is listed as its child.
        {"<Node Id=\"0\"><Item Id=\"176684903429496730@1\"/></Node>", "“176684903429496730@1”"},
        // The first fault in the document is named, not the lowest Id.
        {"<Node Id=\"0\"><Node Id=\"9\"/><Node Id=\"9\"/><Node Id=\"3\"/><Node Id=\"3\"/></Node>", "9"},
        {"<Node Id=\"0\"><Node Id=\"6\"/><Node Id=\"6\"/><Node Id=\"-4\"/></Node>", "6"},
        {"<Node Id=\"0\"><Node Id=\"-4\"/><Node Id=\"6\"/><Node Id=\"6\"/></Node>", "-4"},
    };
    for (const auto& c : cases) {
        CPackageFolder package(std::string("<?xml version=\"1.0\"?><Book>") + c.nodes + "</Book>");
        CXmlBookStore store;
        try {
            package.OpenStore(store);
            ADD_FAILURE() << "opened: " << c.nodes;
        } catch (const CCOMException& e) {
            EXPECT_EQ(e.Error(), CDomDocument::LoadFailed);
            EXPECT_NE(std::string(e.what()).find(std::string("栏目编号 ") + c.id + " "), std::string::npos) << e.what();
            EXPECT_FALSE(store.IsOpen());
        }
    }
    // Other elements carrying a node's Id, the root's 0 and the end of the range are fine.
    CPackageFolder fine("<?xml version=\"1.0\"?><Book><Node Id=\"0\"><Node Id=\"4\"><Item Id=\"4\"/></Node>"
                        "<Node Id=\"2147483647\"/></Node></Book>");
    CXmlBookStore store;
    fine.OpenStore(store);
    EXPECT_TRUE(store.IsOpen());
}

// An Id is read only as the store writes it, plain decimal digits: any other spelling, and a node
// without one, is refused naming the Id as the file writes it and where the node stands, instead
// of being read as the number it starts with (or as 0, a second root).
TEST(XmlStore, AnIdNotWrittenAsAPlainSectionNumberIsRefusedAsTheFileWritesIt)
{
    // The text the opening of a list of these nodes throws; "opened" when it opens.
    const auto refusal = [](const std::string& nodes) -> std::string {
        CPackageFolder package("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book>" + Tamrovel::ToCp936(nodes) +
                               "</Book>");
        CXmlBookStore store;
        try {
            package.OpenStore(store);
            return "opened";
        } catch (const CCOMException& e) {
            EXPECT_EQ(e.Error(), CDomDocument::LoadFailed);
            EXPECT_FALSE(store.IsOpen());
            const std::string start = "节点列表 " + package.NodeList().string() + " 已损坏：";
            const std::string text = e.what();
            return text.rfind(start, 0) == 0 ? text.substr(start.size()) : text;
        }
    };
    const struct {
        const char* node;    // the root's second child, after node 7
        const char* reason;  // the words after "已损坏："
    } cases[] = {
        {"<Node Id=\"0x10\" Title=\"甲\"/>", "栏目编号 “0x10” 不是十进制整数的规范写法（栏目 0 的第 2 个子节点“甲”）。"},
        {"<Node Id=\"12abc\"/>", "栏目编号 “12abc” 不是十进制整数的规范写法（栏目 0 的第 2 个子节点）。"},
        {"<Node Id=\"5.0\"/>", "栏目编号 “5.0” 不是十进制整数的规范写法（栏目 0 的第 2 个子节点）。"},
        {"<Node Id=\"\" Title=\"乙\"/>", "栏目编号 “” 不是十进制整数的规范写法（栏目 0 的第 2 个子节点“乙”）。"},
        {"<Node Title=\"丙\"/>", "栏目 0 的第 2 个子节点“丙”没有栏目编号。"},
        {"<Node/>", "栏目 0 的第 2 个子节点没有栏目编号。"},
        {"<Item/>", "栏目 0 的第 2 个子元素 Item 没有栏目编号。"},
        {"<Node Id=\"+5\"/>", "栏目编号 “+5” 不是十进制整数的规范写法（栏目 0 的第 2 个子节点）。"},
        {"<Node Id=\" 5\"/>", "栏目编号 “ 5” 不是十进制整数的规范写法（栏目 0 的第 2 个子节点）。"},
        {"<Node Id=\"-0\"/>", "栏目编号 “-0” 不是十进制整数的规范写法（栏目 0 的第 2 个子节点）。"},
        {"<Node Id=\"-5\"/>", "栏目编号 -5 不是正的栏目编号。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(std::string("<Node Id=\"0\"><Node Id=\"7\"/>") + c.node + "</Node>"), c.reason) << c.node;
    // Beside the root, below the document element.
    EXPECT_EQ(refusal("<Node Id=\"0\"/><Node/>"), "元素 Book 的第 2 个子节点没有栏目编号。");
    // The root's own 0 is read.
    EXPECT_EQ(refusal("<Node Id=\"0\"><Node Id=\"7\"/></Node>"), "opened");
}

TEST(XmlStore, ADamagedNodeListIsRefusedSayingWhyInWords)
{
    std::string deep = "<?xml version=\"1.0\"?><Book><Node Id=\"0\">";
    for (int i = 1; i <= 300; ++i)
        deep += "<Node Id=\"" + std::to_string(i) + "\">";
    for (int i = 1; i <= 300; ++i)
        deep += "</Node>";
    deep += "</Node></Book>";
    std::string wide = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\">\n";
    for (int i = 1; i <= 3000; ++i)
        wide += "<Node Id=\"" + std::to_string(i) + "\" Title=\"第" + std::to_string(i) + "节\"/>\n";
    wide = Tamrovel::ToCp936(wide + "</Node></Book>\n");
    const std::string gbHead = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book>\n<Node Id=\"0\">\n";
    // The words say why, with the line and the bytes or tags that show where; libxml2's own
    // English never follows them.
    const struct {
        const char* name;
        std::string list;
        std::string reason;  // the words after "已损坏："
    } cases[] = {
        {"too deep", deep, "层次太深，超过了 256 层"},
        {"cut short", wide.substr(0, wide.size() / 2), "文件不完整，在第1533行中断"},
        {"cut after a tag", wide.substr(0, wide.size() - 8), "文件不完整，在第3003行中断"},
        {"GB2312 bytes without a declaration",
         Tamrovel::ToCp936("<?xml version=\"1.0\"?>\n<Book><Node Id=\"0\" Title=\"你好\"/></Book>"),
         "文字不是 UTF-8 编码，而文件没有声明别的编码（在第2行，字节 0xC4 0xE3 0xBA 0xC3）"},
        {"bytes that are no GB2312", gbHead + "<Node Id=\"1\" Title=\"\xFF\xFE\x80\xA1\"/></Node></Book>",
         "文字不是所声明的 GB2312 编码（在第4行，字节 0xFF 0xFE 0x80 0xA1）"},
        {"a wrong byte far into a long list", wide.substr(0, wide.size() / 2) + "\xFF" + wide.substr(wide.size() / 2 + 1),
         "文字不是所声明的 GB2312 编码（在第1533行，字节 0xFF 0x3C 0x4E 0x6F）"},
        {"an encoding nobody knows", "<?xml version=\"1.0\" encoding=\"FOO-9\"?>\n<Book/>", "所声明的编码 FOO-9 无法识别"},
        {"an end tag that does not match", "<?xml version=\"1.0\"?>\n<Book><Node Id=\"0\"></Book>",
         "第2行格式错误（结束标记 </Book> 与第2行的开始标记 <Node> 不配对）"},
        {"a character XML does not allow", "<?xml version=\"1.0\"?>\n<Book>\n<Node Id=\"0\" Title=\"\x01\"/></Book>",
         "第3行含有 XML 文档中不允许的字符"},
        {"nothing but spaces", "  \n ", "没有文档元素"},
        {"an Id below 0", gbHead + "<Node Id=\"-5\"/></Node></Book>", "栏目编号 -5 不是正的栏目编号"},
    };
    for (const auto& c : cases) {
        CPackageFolder package(c.list);
        CXmlBookStore store;
        try {
            package.OpenStore(store);
            ADD_FAILURE() << "opened: " << c.name;
        } catch (const CCOMException& e) {
            EXPECT_EQ(e.Error(), CDomDocument::LoadFailed) << c.name;
            EXPECT_EQ(std::string(e.what()), "节点列表 " + package.NodeList().string() + " 已损坏：" + c.reason + "。")
                << c.name;
        }
    }
    // A copy of another's list is named as the list it copies.
    CPackageFolder copy(gbHead + "<Node Id=\"1\" Title=\"\xFF\"/></Node></Book>");
    CXmlBookStore store;
    store.SetListName("http://127.0.0.1/ISAPI/BookDataMgr.dll?GetNodeXml（课程 7）");
    try {
        copy.OpenStore(store);
        ADD_FAILURE() << "opened the copy";
    } catch (const CCOMException& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "节点列表 http://127.0.0.1/ISAPI/BookDataMgr.dll?GetNodeXml（课程 7） 已损坏：", 0),
                  0u)
            << e.what();
    }
}

TEST(XmlStore, ANodeListInAnEncodingThatCannotBeReadBackIsSavedReadably)
{
    // GB2312 stays as it is; UTF-7 and HZ would write even the declaration in a form no reader
    // recognises, so those lists are written in UTF-8.
    const struct {
        const char* encoding;
        const char* written;
    } cases[] = {{"GB2312", "GB2312"}, {"UTF-7", "UTF-8"}, {"HZ", "UTF-8"}};
    for (const auto& c : cases) {
        CPackageFolder package(std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                               "\"?>\n<Book><Node Id=\"0\"><Node Id=\"5\" Title=\"a\"/></Node></Book>\n");
        {
            CXmlBookStore store;
            package.OpenStore(store);
            CBookNode root = OpenNode(store, 0);
            CBookNode added = NewNode(6, "新页");
            root.AppendChild(added);
            store.Close();
        }
        EXPECT_NE(ReadFileBytes(package.NodeList()).find(std::string("encoding=\"") + c.written + "\""), std::string::npos)
            << c.encoding;
        CXmlBookStore reread;
        package.OpenStore(reread);
        EXPECT_EQ(OpenNode(reread, 5).GetAttribute("Title", CXmlValue()).ToText(), "a") << c.encoding;
        EXPECT_EQ(OpenNode(reread, 6).GetAttribute("Title", CXmlValue()).ToText(), "新页") << c.encoding;
    }
}

TEST(XmlStore, DeletingFilesBelowAnElementThatRepeatsAnAncestorsIdEnds)
{
    CPackageFolder package("<?xml version=\"1.0\"?><Book><Node Id=\"0\"><Node Id=\"4\"><Item Id=\"4\"/>"
                           "<Node Id=\"6\"><Item Id=\"0\"/></Node></Node></Node></Book>");
    WriteFileBytes(package.ResourceFolder() / "4" / "a.bin", "a");
    WriteFileBytes(package.ResourceFolder() / "6" / "b.bin", "b");
    WriteFileBytes(package.ResourceFolder() / "0" / "root.bin", "r");
    CXmlBookStore store;
    package.OpenStore(store);
    OpenNode(store, 4).DeleteFiles();
    EXPECT_FALSE(fs::exists(package.ResourceFolder() / "4"));
    EXPECT_FALSE(fs::exists(package.ResourceFolder() / "6"));
    EXPECT_TRUE(fs::exists(package.ResourceFolder() / "0" / "root.bin")) << "not below the node";
}

TEST(XmlStore, WhitespaceAndIndexesAndTheAttributeCache)
{
    CPackageFolder package("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book>\n  <Node Id=\"0\" Kept=\"yes\">\n"
                           "    <Node Id=\"1\"/>\n    <!-- note -->\n    <Node Id=\"2\"/>\n  </Node>\n</Book>\n");
    CXmlBookStore store;
    package.OpenStore(store);
    EXPECT_EQ(OpenNode(store, 1).GetIndex(), 0);
    EXPECT_EQ(OpenNode(store, 2).GetIndex(), 2);  // the comment counts, the whitespace does not

    CBookNode root = OpenNode(store, 0);
    EXPECT_EQ(root.GetChildCount(), 3);
    CBookNode appended = NewNode(3, "三");
    root.AppendChild(appended);
    EXPECT_EQ(appended.GetIndex(), 3);  // after the comment, as a reopened node counts it
    EXPECT_EQ(OpenNode(store, 3).GetIndex(), 3);
    EXPECT_EQ(root.GetChildCount(), 4);
    EXPECT_EQ(root.GetAttribute("Missing", CXmlValue::Int(-7)).ToText(), "-7");
    EXPECT_EQ(root.GetLongAttribute("Missing", -1), -1);
    root.SetAttribute("Title", CXmlValue::Text("根"));
    EXPECT_EQ(root.GetAttribute("Title", CXmlValue()).ToText(), "根");
    EXPECT_EQ(GetAttributeText(root.GetElement(), "Title", "none"), "none");  // the cache only
    CBookNode other = OpenNode(store, 0);
    other.SetAttribute("Other", CXmlValue::Bool(true));
    other.WriteAttributes();
    root.WriteAttributes();
    EXPECT_EQ(GetAttributeText(root.GetElement(), "Kept"), "yes");  // never removed
    EXPECT_EQ(GetAttributeText(root.GetElement(), "Other"), "-1");
    EXPECT_EQ(root.GetAttribute("Other", CXmlValue::Text("unseen")).ToText(), "unseen");  // a snapshot

    long missing = 99;
    CBookNode none;
    EXPECT_FALSE(none.Open(&store, &missing));
    EXPECT_EQ(none.GetElement(), nullptr);
}

TEST(XmlStore, AppendListAndDeleteNodes)
{
    CPackageFolder package;
    CXmlBookStore store;
    package.OpenStore(store);
    CBookNode root = OpenNode(store, 0);

    const time_t before = std::time(nullptr);
    CBookNode fresh = NewNode(-1, "无编号");
    root.AppendChild(fresh);
    EXPECT_GE(fresh.GetId(), 0);
    EXPECT_GE(fresh.GetLongAttribute("TimeCreated", 0), before);
    CBookNode kept = NewNode(7, "七");
    root.AppendChild(kept);
    EXPECT_EQ(kept.GetId(), 7);
    EXPECT_EQ(kept.GetLongAttribute("TimeCreated", -1), -1);
    EXPECT_EQ(kept.GetIndex(), 1);
    CBookNode child = NewNode(8, "八");
    kept.AppendChild(child);
    CBookNode grandChild = NewNode(9, "九");
    child.AppendChild(grandChild);

    // Saved as it went: a second store sees the tree in its order.
    CXmlBookStore reread;
    package.OpenStore(reread);
    CBookChildList list;
    ASSERT_TRUE(OpenNode(reread, 0).GetChildren(list));
    EXPECT_EQ(list.m_nCurrent, 0);
    ASSERT_EQ(list.GetCount(), 2);
    CBookNode second;
    list.GetAt(second, 1);
    EXPECT_EQ(second.GetId(), 7);
    EXPECT_EQ(second.GetIndex(), 1);
    EXPECT_EQ(second.GetAttribute("Title", CXmlValue()).ToText(), "七");
    EXPECT_THROW(list.GetAt(second, 2), Tamrovel::CRunException);

    CBookChildList leaf;
    EXPECT_FALSE(OpenNode(reread, 9).GetChildren(leaf));
    EXPECT_EQ(leaf.m_nCurrent, -1);
    CBookChildList untouched;
    EXPECT_FALSE(CBookNode().GetChildren(untouched));
    EXPECT_EQ(untouched.m_pStore, nullptr);

    // Files of the node and everything below it go, NodeList.xml stays as it was.
    for (long id : {7L, 8L, 9L}) {
        WriteFileBytes(package.ResourceFolder() / std::to_string(id) / "a.txt", "x");
        WriteFileBytes(package.DataFolder() / (std::to_string(id) + ".xml"), "x");
    }
    const std::string list1 = ReadFileBytes(package.NodeList());
    OpenNode(store, 7).DeleteFiles();
    for (long id : {7L, 8L, 9L}) {
        EXPECT_FALSE(fs::exists(package.ResourceFolder() / std::to_string(id)));
        EXPECT_FALSE(fs::exists(package.DataFolder() / (std::to_string(id) + ".xml")));
    }
    EXPECT_EQ(ReadFileBytes(package.NodeList()), list1);
    EXPECT_EQ(CBookNode().GetId(), -1);
    CBookNode detached;
    long id = 7;
    detached.Open(&store, &id);
    detached.Clear();
    detached.Open(&store, &id);
    EXPECT_EQ(detached.GetResourceFolder(), package.ResourceFolder() / "7/");
}

TEST(XmlStore, ContentKinds)
{
    CPackageFolder package;
    CXmlBookStore store;
    package.OpenStore(store);
    CBookNode root = OpenNode(store, 0);
    WriteFileBytes(package.ResourceFolder() / "1/res/a.gif", std::string(100, 'g'));

    struct Case {
        long id;
        std::shared_ptr<CNodeContent> content;
        bool newWindow;
        std::string windowSize;
        std::string type, size, contentAttribute;  // "-": absent
        bool document;
    } cases[] = {
        {1, std::make_shared<CPageContent>("<p>页</p>"), false, "", "0", "", "-", true},
        {2, std::make_shared<CUrlContent>("http://example.com/a?b=1&c=2"), true, "Maximized", "3", "0",
         "http://example.com/a?b=1&c=2", false},
        {3, std::make_shared<CFixedContent>(1, 1234.0, "docs\\a b.doc"), true, "", "1", "1234", "docs\\a b.doc", false},
        {4, std::make_shared<CFixedContent>(6, 0.0, "x/Content.htm"), false, "", "6", "0", "x/Content.htm", false},
    };
    for (Case& c : cases) {
        CBookNode node = NewNode(c.id, "节");
        root.AppendChild(node);
        const time_t before = std::time(nullptr);
        node.ReplaceContent(*c.content, c.newWindow, c.windowSize);
        const xmlNodePtr e = node.GetElement();
        EXPECT_EQ(GetAttributeText(e, "ContentType"), c.type);
        if (!c.size.empty()) {
            EXPECT_EQ(GetAttributeText(e, "ContentSize"), c.size);
        }
        EXPECT_EQ(GetAttributeText(e, "Content", "-"), c.contentAttribute);
        EXPECT_EQ(GetAttributeText(e, "NewWindow"), c.newWindow ? "-1" : "0");
        EXPECT_EQ(GetAttributeText(e, "WindowSize"), c.windowSize);
        EXPECT_GE(node.GetLongAttribute("TimeLastModified", 0), before);
        EXPECT_EQ(fs::exists(node.GetContentFile()), c.document) << c.id;
    }
    // The page's size is its text and its resource folder; ReplaceContent cleared that folder first.
    EXPECT_EQ(GetAttributeText(OpenNode(store, 1).GetElement(), "ContentSize"),
              std::to_string(std::string("<p>页</p>").size()));
    EXPECT_FALSE(fs::exists(package.ResourceFolder() / "1"));

    // A new store reads each kind back.
    CXmlBookStore reread;
    package.OpenStore(reread);
    EXPECT_EQ(OpenNode(reread, 1).GetContent(), "<p>页</p>");
    EXPECT_EQ(OpenNode(reread, 2).GetContent(), "http://example.com/a?b=1&c=2");
    EXPECT_EQ(ReadFileBytes(package.DataFolder() / "1.xml").find("<?xml version=\"1.0\" encoding=\"GB2312\"?>"), 0u);

    // A link node without Content reads empty; a page without its document, or with an empty
    // body, throws; Clear makes the next read go to the disk again.
    CBookNode bare = NewNode(5, "空");
    root.AppendChild(bare);
    EXPECT_EQ(bare.GetContent(), "");
    CBookNode page = OpenNode(reread, 1);
    EXPECT_EQ(page.GetContent(), "<p>页</p>");
    WriteFileBytes(package.DataFolder() / "1.xml", "<?xml version=\"1.0\"?><Content><body/></Content>");
    EXPECT_EQ(page.GetContent(), "<p>页</p>");
    page.Clear();
    long one = 1;
    page.Open(&reread, &one);
    EXPECT_THROW(page.GetContent(), CCOMException);
    WriteFileBytes(package.DataFolder() / "1.xml", "<?xml version=\"1.0\"?><Content/>");
    EXPECT_THROW(OpenNode(reread, 1).GetContent(), CCOMException);
    fs::remove(package.DataFolder() / "1.xml");
    EXPECT_THROW(OpenNode(reread, 1).GetContent(), CCOMException);
}

TEST(XmlStore, PageTextsRoundTrip)
{
    const std::string texts[] = {
        "",
        "<p>喆 and 中文</p>",
        "<script>if (a[b[0]]>1) x = \"]]>\";</script>]]>",
        "]]>]]]]>>",
        "emoji 😀 and 𠀀 beside 喆, ♫ and \t tabs\nlines",
        "control\x01\x1a chars",
    };
    CPackageFolder package;
    CXmlBookStore store;
    package.OpenStore(store);
    CBookNode root = OpenNode(store, 0);
    long id = 100;
    for (const std::string& text : texts) {
        CBookNode node = AppendPage(root, ++id, text);
        CXmlBookStore reread;
        package.OpenStore(reread);
        std::string expected = text;
        if (text.find('\x01') != std::string::npos)
            expected = "control\xEF\xBF\xBD\xEF\xBF\xBD chars";  // XML cannot hold them
        EXPECT_EQ(OpenNode(reread, id).GetContent(), expected) << text;
    }
    // 喆 is no GB2312 character but CP936 holds it: the document stores its CP936 bytes.
    const std::string stored = ReadFileBytes(package.DataFolder() / "102.xml");
    EXPECT_NE(stored.find(Tamrovel::ToCp936("喆")), std::string::npos);
    EXPECT_EQ(stored.find("&#"), std::string::npos);
    // What CP936 lacks stands outside CDATA as character references.
    EXPECT_NE(ReadFileBytes(package.DataFolder() / "105.xml").find("&#128512;"), std::string::npos);

    // The node list keeps a 喆 in a title too.
    CBookNode titled = NewNode(200, "喆哲");
    root.AppendChild(titled);
    CXmlBookStore reread;
    package.OpenStore(reread);
    EXPECT_EQ(OpenNode(reread, 200).GetAttribute("Title", CXmlValue()).ToText(), "喆哲");
    EXPECT_NE(ReadFileBytes(package.NodeList()).find(Tamrovel::ToCp936("喆哲")), std::string::npos);
}

TEST(XmlStore, ANewPageDocumentHasTheBytesOfOneRefilledThroughTheDocument)
{
    // A new document is written from a template made once; rewriting the page reads the file back
    // and refills it through libxml2, which must give the very same bytes.
    const std::string texts[] = {
        "",
        "plain",
        "<p>喆 and 中文 “引号”</p>\r\n\ttail",
        "]]>",
        "a]]>b]]]]>>c]]",
        "<![CDATA[inner]]>&amp;<>\"'",
        "emoji 😀 needs a reference",
    };
    CPackageFolder package;
    CXmlBookStore store;
    package.OpenStore(store);
    CBookNode root = OpenNode(store, 0);
    long id = 300;
    for (const std::string& text : texts) {
        CBookNode node = AppendPage(root, ++id, text);
        const fs::path file = package.DataFolder() / (std::to_string(id) + ".xml");
        const std::string written = ReadFileBytes(file);
        CPageContent again(text);
        node.SetContent(again);
        EXPECT_EQ(ReadFileBytes(file), written) << text;
        EXPECT_EQ(NewContentDocumentBytes(text).has_value(), text.find("😀") == std::string::npos) << text;
    }
}

TEST(XmlStore, DeferredSavesWriteOnFlush)
{
    CPackageFolder package;
    const std::string before = ReadFileBytes(package.NodeList());
    CXmlBookStore store;
    package.OpenStore(store);
    store.SetDeferredSave(true);
    CBookNode node = NewNode(3, "三");
    OpenNode(store, 0).AppendChild(node);
    EXPECT_EQ(ReadFileBytes(package.NodeList()), before);
    store.Flush();
    EXPECT_NE(ReadFileBytes(package.NodeList()).find("Id=\"3\""), std::string::npos);
}
