#include "sync/mirroragent/TreeDiff.h"

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "bookstore/BookNodeList.h"
#include "bookstore/XmlBookStore.h"

namespace Tamrovel::Sync {

namespace {

// The children of one node, read once and walked in place: a list of many siblings is not copied
// node by node on its way into the plan.
class CChildren : public CBookChildList {
public:
    // The child nodes not walked yet (by Id), each marked walked. Other elements of a damaged list
    // are left out; nodes without Id have no children to lead anywhere and are always listed.
    CChildren(const CBookNode& node, std::unordered_set<long>& walked)
    {
        if (node.GetId() == -1 || !node.GetChildren(*this))
            return;
        m_walk.reserve(m_Nodes.size());
        for (const CBookNode& child : m_Nodes)
            if (child.IsNodeElement() && (child.GetId() == -1 || walked.insert(child.GetId()).second))
                m_walk.push_back(&child);
    }
    const std::vector<const CBookNode*>& Nodes() const { return m_walk; }

private:
    std::vector<const CBookNode*> m_walk;
};

class CDiff {
public:
    CDiff(const std::function<bool(long)>& unfinished, size_t nodes) : m_unfinished(unfinished)
    {
        plan.reserve(nodes);
        m_walkedSource.reserve(nodes);
        m_walkedTarget.reserve(nodes);
    }

    void Walk(const CBookNode& source, const CBookNode* target)
    {
        if (source.GetId() != 0)
            plan.emplace_back(source, Action(source, target), target ? target->GetId() : -1);
        std::optional<CChildren> targetChildren;
        if (target)
            targetChildren.emplace(*target, m_walkedTarget);
        // The unmatched target children of each title, in their order: a list of many siblings
        // is matched in time that grows with its length.
        std::unordered_map<std::string, std::deque<const CBookNode*>> unmatched;
        if (targetChildren)
            for (const CBookNode* child : targetChildren->Nodes())
                unmatched[child->GetComparisonTitle()].push_back(child);
        const CChildren sourceChildren(source, m_walkedSource);
        for (const CBookNode* child : sourceChildren.Nodes()) {
            const CBookNode* match = nullptr;
            const auto same = unmatched.find(child->GetComparisonTitle());
            if (same != unmatched.end() && !same->second.empty()) {
                match = same->second.front();
                same->second.pop_front();
            }
            Walk(*child, match);
        }
    }

    void MarkRoots(const CBookNode& source, const CBookNode& target)
    {
        m_walkedSource.insert(source.GetId());
        m_walkedTarget.insert(target.GetId());
    }

    std::vector<PlanEntry> plan;

private:
    long Action(const CBookNode& source, const CBookNode* target) const
    {
        if (!target)
            return source.IsSystemNode() ? ActionNothing : ActionAdd;
        if (target->IsSystemNode())
            return ActionNothing;
        if (source.GetId() == target->GetId()) {
            if (m_unfinished && m_unfinished(source.GetId()))
                return ActionOverwrite;
            return target->GetTimeLastModified() < source.GetTimeLastModified() ? ActionOverwrite : ActionNothing;
        }
        return ActionOverwrite;
    }

    const std::function<bool(long)>& m_unfinished;
    std::unordered_set<long> m_walkedSource, m_walkedTarget;
};

}  // namespace

std::vector<PlanEntry> DiffTrees(const CBookNode& sourceRoot, const CBookNode& targetRoot,
                                 const std::function<bool(long)>& unfinished)
{
    // Room for every node of the source's list, so that the plan is not copied as it grows.
    const CXmlBookStore* store = sourceRoot.GetStore();
    CDiff diff(unfinished, store ? store->SelectNodes([](xmlNodePtr) { return true; }).size() : 0);
    diff.MarkRoots(sourceRoot, targetRoot);
    diff.Walk(sourceRoot, &targetRoot);
    return std::move(diff.plan);
}

const char* ActionText(long action)
{
    switch (action) {
    case ActionAdd:
        return "添加";
    case ActionOverwrite:
        return "覆盖";
    default:
        return "无操作";
    }
}

}  // namespace Tamrovel::Sync
