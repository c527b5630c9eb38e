#include "sync/mirroragent/TreeDiff.h"

#include <set>

#include "bookstore/BookNodeList.h"

namespace Tamrovel::Sync {

namespace {

// The child nodes not walked yet (by Id); each is marked walked. Other elements of a damaged list
// are left out; nodes without Id have no children to lead anywhere and are always listed.
std::vector<CBookNode> Children(const CBookNode& node, std::set<long>& walked)
{
    std::vector<CBookNode> children;
    CBookChildList list;
    if (node.GetId() == -1 || !node.GetChildren(list))
        return children;
    for (long i = 0; i < list.GetCount(); ++i) {
        CBookNode child;
        list.GetAt(child, i);
        if (child.IsNodeElement() && (child.GetId() == -1 || walked.insert(child.GetId()).second))
            children.push_back(child);
    }
    return children;
}

class CDiff {
public:
    explicit CDiff(const std::function<bool(long)>& unfinished) : m_unfinished(unfinished) {}

    void Walk(const CBookNode& source, const CBookNode* target)
    {
        if (source.GetId() != 0)
            plan.push_back({source, Action(source, target), target ? target->GetId() : -1});
        std::vector<CBookNode> targetChildren;
        if (target)
            targetChildren = Children(*target, m_walkedTarget);
        std::set<size_t> matched;
        for (const CBookNode& child : Children(source, m_walkedSource)) {
            const std::string title = child.GetComparisonTitle();
            const CBookNode* match = nullptr;
            for (size_t i = 0; i < targetChildren.size() && !match; ++i) {
                if (!matched.contains(i) && targetChildren[i].GetComparisonTitle() == title) {
                    matched.insert(i);
                    match = &targetChildren[i];
                }
            }
            Walk(child, match);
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
    std::set<long> m_walkedSource, m_walkedTarget;
};

}  // namespace

std::vector<PlanEntry> DiffTrees(const CBookNode& sourceRoot, const CBookNode& targetRoot,
                                 const std::function<bool(long)>& unfinished)
{
    CDiff diff(unfinished);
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
