// The plan of a synchronisation for two node lists as the course server and a damaged package may
// hand them over (source list, then target list). Every pair the store opens is compared, a
// damaged one too, and the comparison ends; for trees of sections every source node below the
// root is planned once, after its parent, and each target node is matched at most once.
#include "FuzzKit.h"
#include "PackageTree.h"

#include "bookstore/XmlBookStore.h"
#include "bookstore/tests/support/PackageFolder.h"
#include "foundation/Exception.h"
#include "sync/mirroragent/TreeDiff.h"

#include <optional>
#include <set>

using namespace Tamrovel;
using namespace Tamrovel::Sync;

namespace {

class Package {
public:
    explicit Package(std::string_view nodeList) : m_folder(std::string(nodeList))
    {
        m_folder.OpenStore(m_store);
        const long rootId = 0;
        m_opened = m_root.Open(&m_store, &rootId);
    }

    bool Opened() const { return m_opened; }
    const CBookNode& Root() const { return m_root; }
    bool IsTree() const { return Fuzz::IsTreeOfSections(m_store); }

private:
    CPackageFolder m_folder;
    CXmlBookStore m_store;
    CBookNode m_root;
    bool m_opened = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = Fuzz::SplitParts(Fuzz::Bytes(data, size), 2);
    std::optional<Package> source, target;
    try {
        source.emplace(parts[0]);
        target.emplace(parts[1]);
    } catch (const CRunException&) {
        return 0;
    }
    if (!source->Opened() || !target->Opened())
        return 0;
    const std::vector<PlanEntry> plan = DiffTrees(source->Root(), target->Root());
    for (const PlanEntry& entry : plan)
        ActionText(entry.action);
    if (!source->IsTree() || !target->IsTree())
        return 0;

    std::set<long> planned, matched;
    for (const PlanEntry& entry : plan) {
        const long id = entry.sourceId;
        const long parent = ReadLongAttribute(entry.element->parent, "Id", -1);
        Fuzz::Check(parent == 0 || planned.contains(parent), "a node is planned after its parent");
        Fuzz::Check(entry.parent == -1 ? parent == 0 : plan[static_cast<size_t>(entry.parent)].sourceId == parent,
                    "a node's entry names its parent's");
        Fuzz::Check(id == -1 || planned.insert(id).second, "a node is planned once");
        Fuzz::Check(entry.targetId == -1 || matched.insert(entry.targetId).second, "a target node is matched once");
        Fuzz::Check(entry.targetId != -1 || entry.action != ActionOverwrite, "only a matched node is overwritten");
    }
    return 0;
}
