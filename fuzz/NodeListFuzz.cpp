// A classroom package's node store as a damaged disk or the course server may hand it over: the
// node list (first part) and a content document (second part, the document of every page). The
// tree walks, the contents load or are refused, and a node appended under an Id already taken
// moves the resident node and its references, after which the list reads back with one node more.
#include "FuzzKit.h"
#include "PackageTree.h"

#include "bookstore/BookNodeList.h"
#include "bookstore/NodeContent.h"
#include "bookstore/XmlBookStore.h"
#include "bookstore/tests/support/PackageFolder.h"
#include "foundation/Exception.h"

#include <set>

using namespace Tamrovel;

namespace {

constexpr size_t kMaxPages = 8;

struct Walk {
    std::string_view contentDocument;
    std::set<long> seen;
    std::vector<long> ids;
    size_t pages = 0;

    void Visit(CBookNode& node)
    {
        const long id = node.GetId();
        if (!seen.insert(id).second)
            return;  // a repeated Id names the first node that has it, already walked
        ids.push_back(id);
        node.GetTitle();
        node.GetComparisonTitle();
        node.GetTimeLastModified();
        node.GetParentId();
        node.GetChildCount();
        if (node.GetContentType() == 0 && pages < kMaxPages) {
            ++pages;
            WriteFileBytes(node.GetContentFile(), std::string(contentDocument));
        }
        try {
            node.GetContent();
        } catch (const CRunException&) {
        }
        CBookChildList children;
        if (!node.GetChildren(children))
            return;
        for (long i = 0; i < children.GetCount(); ++i) {
            CBookNode child;
            children.GetAt(child, i);
            Visit(child);
        }
    }
};

size_t CountNodes(const CXmlBookStore& store)
{
    return store.SelectNodes([](xmlNodePtr) { return true; }).size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = Fuzz::SplitParts(Fuzz::Bytes(data, size), 2);
    const CPackageFolder package{std::string(parts[0])};
    CXmlBookStore store;
    const long rootId = 0;
    CBookNode root;
    Walk walk;
    walk.contentDocument = parts[1];
    try {
        package.OpenStore(store);
        if (!root.Open(&store, &rootId))
            return 0;
        walk.Visit(root);
    } catch (const CRunException&) {
        return 0;
    }
    // Only a tree of sections is changed: in another list an Id may name several nodes.
    if (!Fuzz::IsTreeOfSections(store))
        return 0;
    const size_t before = CountNodes(store);

    // An appended page takes the Id of the last node walked that has one; that node moves to a
    // fresh one.
    long taken = 1;
    for (long id : walk.ids)
        if (id > rootId)
            taken = id;
    CBookNode page;
    page.SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(taken)));
    page.SetAttribute("Title", CXmlValue::Text("新页"));
    try {
        root.AppendChild(page);
        CPageContent content("<a href=\"LoadNode" + std::to_string(taken) + ".htm\">新页</a>");
        page.SetContent(content);
        store.Close();
    } catch (const CRunException&) {
        return 0;  // a resident node whose files could not move, refused
    }
    CXmlBookStore again;
    try {
        package.OpenStore(again);
    } catch (const CRunException& error) {
        Fuzz::Fail("a saved node list opens", error.what());
    }
    Fuzz::Check(CountNodes(again) == before + 1, "the saved list holds one node more");
    CBookNode added;
    Fuzz::Check(added.Open(&again, &taken) && added.GetTitle() == "新页", "the appended node holds its Id");
    return 0;
}
