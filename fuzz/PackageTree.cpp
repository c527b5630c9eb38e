/*
 * Tests whether every node the store selects has a plainly written, unique whole-number Id; the
 * list passes only when none fails.
 */
#include "PackageTree.h"

#include "bookstore/XmlBookStore.h"

#include <cstdlib>
#include <set>
#include <string>

namespace Tamrovel::Fuzz {

bool IsTreeOfSections(const CXmlBookStore& store)
{
    std::set<std::string> ids;
    return store
        .SelectNodes([&](xmlNodePtr node) {
            const char* id = AttributeText(node, "Id");
            // A missing Id, a string that fails the strtol round trip, or an Id already collected
            // flags the node.
            return !id || std::to_string(std::strtol(id, nullptr, 10)) != id || !ids.insert(id).second;
        })
        .empty();
}

}  // namespace Tamrovel::Fuzz
