#include "sync/mirroragent/TreeDiff.h"

#include <set>

#include "bookstore/BookNodeList.h"

namespace Tamrovel::Sync {

namespace {

std::vector<CBookNode> Children(const CBookNode& node)
{
    std::vector<CBookNode> children;
    CBookChildList list;
    if (node.GetId() == -1 || !node.GetChildren(list))
        return children;
    for (long i = 0; i < list.GetCount(); ++i) {
        CBookNode child;
        list.GetAt(child, i);
        children.push_back(child);
    }
    return children;
}

long Action(const CBookNode& source, const CBookNode* target)
{
    if (!target)
        return source.IsSystemNode() ? ActionNothing : ActionAdd;
    if (target->IsSystemNode())
        return ActionNothing;
    if (source.GetId() == target->GetId())
        return target->GetTimeLastModified() < source.GetTimeLastModified() ? ActionOverwrite : ActionNothing;
    return ActionOverwrite;
}

void Diff(const CBookNode& source, const CBookNode* target, std::vector<PlanEntry>& plan)
{
    if (source.GetId() != 0)
        plan.push_back({source, Action(source, target), target ? target->GetId() : -1});
    std::vector<CBookNode> targetChildren;
    if (target)
        targetChildren = Children(*target);
    std::set<size_t> matched;
    for (const CBookNode& child : Children(source)) {
        const std::string title = child.GetComparisonTitle();
        const CBookNode* match = nullptr;
        for (size_t i = 0; i < targetChildren.size() && !match; ++i) {
            if (!matched.contains(i) && targetChildren[i].GetComparisonTitle() == title) {
                matched.insert(i);
                match = &targetChildren[i];
            }
        }
        Diff(child, match, plan);
    }
}

}  // namespace

std::vector<PlanEntry> DiffTrees(const CBookNode& sourceRoot, const CBookNode& targetRoot)
{
    std::vector<PlanEntry> plan;
    Diff(sourceRoot, &targetRoot, plan);
    return plan;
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
