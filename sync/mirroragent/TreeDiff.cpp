#include "sync/mirroragent/TreeDiff.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "bookstore/DomDocument.h"
#include "bookstore/XmlBookStore.h"

namespace Tamrovel::Sync {

namespace {

// A node of either tree as the walk holds it: its element and its Id, each further attribute read
// from the element when needed.
struct CNode {
    xmlNodePtr element = nullptr;
    long id = -1;
};

// The children of one node as its child list gives them, each node read when the walk comes to it,
// so that a list of many siblings is held once, in the plan.
class CChildren {
public:
    // The child nodes not walked yet (by Id), each marked walked. Other elements of a damaged list
    // are left out; nodes without Id have no children to lead anywhere and are always listed.
    CChildren(const CNode& node, std::unordered_set<long>& walked)
    {
        // The node's own element: its Id names it alone, so no lookup by Id is needed.
        if (node.id == -1 || !node.element)
            return;
        for (xmlNodePtr child = node.element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE || xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>("Node")) != 0)
                continue;
            const char* id = AttributeText(child, "Id");
            const long number = id ? CXmlValue::Text(id).ToLong() : ReadLongAttribute(child, "Id", -1);
            if (!id || walked.insert(number).second)
                m_children.push_back(CNode{child, number});
        }
    }
    size_t Count() const { return m_children.size(); }
    const CNode& Node(size_t i) const { return m_children[i]; }
    std::string ComparisonTitle(size_t i) const { return ReadComparisonTitle(m_children[i].element); }

private:
    std::vector<CNode> m_children;
};

class CDiff {
public:
    CDiff(const std::function<bool(long)>& unfinished, const std::function<bool()>& stopped, size_t nodes)
        : m_unfinished(unfinished),
          m_stopped(stopped)
    {
        plan.reserve(nodes);
        m_walkedSource.reserve(nodes);
        m_walkedTarget.reserve(nodes);
    }

    // `parent`: the plan's entry of the source node's parent (-1: none).
    void Walk(const CNode& source, const CNode* target, long parent)
    {
        if (Stopped())
            return;
        if (source.id != 0) {
            plan.push_back(PlanEntry{source.element, source.id, Action(source, target), target ? target->id : -1, parent});
            parent = static_cast<long>(plan.size() - 1);
        }
        std::optional<CChildren> targets;
        if (target)
            targets.emplace(*target, m_walkedTarget);
        const size_t count = targets ? targets->Count() : 0;
        // While both lists give the same titles place by place, each child takes the target child
        // in its place: the first one of its title not matched yet. From the first difference on,
        // the target children left are chained by title (through `next`, from the first one not
        // matched yet). Either way a list of many siblings is matched in time that grows with it.
        bool inStep = true;
        std::vector<std::string> titles;
        std::vector<size_t> next;
        std::unordered_map<std::string_view, size_t> firstUnmatched;
        const CChildren sources(source, m_walkedSource);
        for (size_t i = 0; i < sources.Count() && !m_stop; ++i) {
            const std::string title = sources.ComparisonTitle(i);
            std::optional<size_t> matched;
            if (inStep && i < count && targets->ComparisonTitle(i) == title) {
                matched = i;
            } else {
                if (inStep && targets)
                    ChainByTitle(*targets, i, count, titles, next, firstUnmatched);
                inStep = false;
                const auto same = firstUnmatched.find(title);
                if (same != firstUnmatched.end() && same->second < count) {
                    matched = same->second;
                    same->second = next[same->second];
                }
            }
            Walk(sources.Node(i), matched ? &targets->Node(*matched) : nullptr, parent);
        }
    }

    void MarkRoots(const CNode& source, const CNode& target)
    {
        m_walkedSource.insert(source.id);
        m_walkedTarget.insert(target.id);
    }

    std::vector<PlanEntry> plan;

private:
    // The target children from `from` on, chained by title in their order.
    static void ChainByTitle(const CChildren& targets, size_t from, size_t count, std::vector<std::string>& titles,
                             std::vector<size_t>& next, std::unordered_map<std::string_view, size_t>& firstUnmatched)
    {
        titles.assign(count, {});
        next.assign(count, count);
        firstUnmatched.reserve(count - std::min(from, count));
        for (size_t i = count; i-- > from;) {
            titles[i] = targets.ComparisonTitle(i);
            auto [first, added] = firstUnmatched.try_emplace(titles[i], i);
            if (!added) {
                next[i] = first->second;
                first->second = i;
            }
        }
    }

    static bool IsSystemNode(const CNode& node) { return ReadLongAttribute(node.element, "SystemNode", 0) != 0; }
    static long TimeLastModified(const CNode& node) { return ReadLongAttribute(node.element, "TimeLastModified", 0); }

    long Action(const CNode& source, const CNode* target) const
    {
        if (!target)
            return IsSystemNode(source) ? ActionNothing : ActionAdd;
        if (IsSystemNode(*target))
            return ActionNothing;
        if (source.id == target->id) {
            if (m_unfinished && m_unfinished(source.id))
                return ActionOverwrite;
            return TimeLastModified(*target) < TimeLastModified(source) ? ActionOverwrite : ActionNothing;
        }
        return ActionOverwrite;
    }

    // Asks `m_stopped` at every 256th node; once it said yes, the answer stays.
    bool Stopped()
    {
        if (!m_stop && m_stopped && ++m_sinceAsked % 256 == 0)
            m_stop = m_stopped();
        return m_stop;
    }

    const std::function<bool(long)>& m_unfinished;
    const std::function<bool()>& m_stopped;
    unsigned m_sinceAsked = 0;
    bool m_stop = false;
    std::unordered_set<long> m_walkedSource, m_walkedTarget;
};

}  // namespace

std::vector<PlanEntry> DiffTrees(const CBookNode& sourceRoot, const CBookNode& targetRoot,
                                 const std::function<bool(long)>& unfinished, const std::function<bool()>& stopped)
{
    // Room for every node of the source's list, so that the plan is not copied as it grows.
    const CXmlBookStore* store = sourceRoot.GetStore();
    CDiff diff(unfinished, stopped, store ? store->SelectNodes([](xmlNodePtr) { return true; }).size() : 0);
    const CNode source{sourceRoot.GetElement(), sourceRoot.GetId()};
    const CNode target{targetRoot.GetElement(), targetRoot.GetId()};
    diff.MarkRoots(source, target);
    diff.Walk(source, &target, -1);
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
