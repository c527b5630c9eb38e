#pragma once
// What the targets of node lists check before they change or compare a list.

class CXmlBookStore;

namespace Tamrovel::Fuzz {

// Whether the list is a tree of sections as the node walks read it: every Node element has an Id
// that is a whole number written plainly ("7", not "07" or "x", which the walks read as 7 and 0),
// and no two have the same.
bool IsTreeOfSections(const CXmlBookStore& store);

}  // namespace Tamrovel::Fuzz
