#include "coursestudio/InitialNodes.h"

#include "foundation/Exception.h"
#include "foundation/TextFile.h"

#include <cstdlib>

namespace {

// Pieces between every separator, empty ones included (also an empty last piece).
std::vector<std::string> SplitAll(std::string_view text, char sep)
{
    std::vector<std::string> pieces;
    for (;;) {
        const size_t at = text.find(sep);
        pieces.emplace_back(text.substr(0, at));
        // The loop ends only when no separator is left, so "a,,b," gives "a", "", "b" and "".
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

int AtoI(const std::string& text)
{
    // atoi yields 0 for text that is no number, and LinkInRange refuses 0 as a link.
    return std::atoi(text.c_str());
}

// A link that names a line: above 0 and inside the file. Negative means none.
bool LinkInRange(int link, size_t count)
{
    return link < 0 || (link > 0 && static_cast<size_t>(link) < count);
}

// Walks the tree from line 0 and refuses a line reached twice (which also catches loops).
bool FormsTree(const std::vector<InitialNode>& nodes)
{
    for (const InitialNode& node : nodes) {
        if (!LinkInRange(node.FirstChild, nodes.size()) || !LinkInRange(node.NextSibling, nodes.size()))
            return false;
    }
    // The range checks run first so the walk below never indexes outside the vector.
    if (nodes.empty())
        return true;
    std::vector<bool> reached(nodes.size(), false);
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int line = pending.back();
        pending.pop_back();
        // Following both child and sibling links pushes each line of a tree once; a second arrival
        // means shared or looping links.
        if (reached[line])
            return false;
        reached[line] = true;
        if (nodes[line].FirstChild > 0)
            pending.push_back(nodes[line].FirstChild);
        if (nodes[line].NextSibling > 0)
            pending.push_back(nodes[line].NextSibling);
    }
    return true;
}

void AddItems(const std::vector<InitialNode>& nodes, int line, int parent, std::vector<InitialNodeItem>& items)
{
    // Siblings are walked in this loop and children by recursion, so the depth follows nesting,
    // not sibling count.
    for (; line >= 0; line = nodes[line].NextSibling > 0 ? nodes[line].NextSibling : -1) {
        const int item = static_cast<int>(items.size());
        // The item is pushed before its children, which gives the parent-first order.
        items.push_back({line, parent, {}});
        if (parent >= 0)
            items[parent].Children.push_back(item);
        if (nodes[line].FirstChild > 0)
            AddItems(nodes, nodes[line].FirstChild, item, items);
    }
}

TickState StateOfChildren(const std::vector<InitialNodeItem>& items, const std::vector<TickState>& states, int item)
{
    bool any = false;
    bool all = true;
    for (int child : items[item].Children) {
        any = any || states[child] != TickState::Clear;
        all = all && states[child] == TickState::Ticked;
    }
    // Example: children Ticked and Clear give Mixed; all Ticked gives Ticked; all Clear gives
    // Clear.
    return all ? TickState::Ticked : any ? TickState::Mixed : TickState::Clear;
}

void AppendNodeLines(const std::vector<InitialNode>& nodes, int line, int level, std::string& text)
{
    for (; line >= 0; line = nodes[line].NextSibling) {
        const InitialNode& node = nodes[line];
        // An unselected section leaves its whole subtree out of the summary.
        if (node.Selected) {
            // The indent is 10 spaces plus 2 per level, and level starts at 1, so top sections get
            // 12 spaces and their children 14.
            text += "\r\n" + std::string(10 + 2 * level, ' ') + node.Title;
            if (node.FirstChild >= 0)
                AppendNodeLines(nodes, node.FirstChild, level + 1, text);
        }
    }
}

}  // namespace

bool ParseInitialNodeLines(std::string_view text, std::vector<InitialNode>& nodes)
{
    // An empty text adds no nodes and still counts as valid.
    if (text.empty())
        return true;
    // One trailing newline is dropped; otherwise the empty last line would fail the five-field
    // check.
    if (text.back() == '\n')
        text.remove_suffix(1);
    for (const std::string& line : SplitAll(text, '\n')) {
        const std::vector<std::string> fields = SplitAll(line, ',');
        if (fields.size() != 5)
            return false;
        // The last field marks the line selected only when it reads exactly 1.
        nodes.push_back({fields[0], AtoI(fields[1]), AtoI(fields[2]), fields[3], AtoI(fields[4]) == 1});
    }
    return true;
}

bool ParseInitialNodes(std::string_view text, std::vector<InitialNode>& nodes)
{
    // The output is cleared first and filled only on success, so any failure leaves it empty.
    nodes.clear();
    std::vector<InitialNode> read;
    if (!ParseInitialNodeLines(text, read) || !FormsTree(read))
        return false;
    nodes = std::move(read);
    return true;
}

bool LoadInitialNodes(const std::filesystem::path& path, std::vector<InitialNode>& nodes)
{
    try {
        return ParseInitialNodes(Tamrovel::File::ReadCp936TextFile(path), nodes);
    } catch (const Tamrovel::CException&) {
        nodes.clear();
        return false;
    }
}

std::vector<InitialNodeItem> BuildNodeTree(const std::vector<InitialNode>& nodes)
{
    std::vector<InitialNodeItem> items;
    if (!nodes.empty())
        AddItems(nodes, 0, -1, items);
    return items;
}

std::vector<TickState> ApplyNodeChecks(const std::vector<InitialNodeItem>& items, const std::vector<InitialNode>& nodes)
{
    std::vector<TickState> states(items.size(), TickState::Clear);
    for (size_t i = 0; i < items.size(); ++i) {
        // Only leaves take their state from the file; parents are derived from their children.
        if (items[i].Children.empty() && nodes[items[i].Line].Selected)
            states[i] = TickState::Ticked;
    }
    UpdateParentStates(items, states);
    return states;
}

void UpdateParentStates(const std::vector<InitialNodeItem>& items, std::vector<TickState>& states)
{
    // Children come after their parent, so a backward pass settles every level.
    for (size_t i = items.size(); i-- > 0;) {
        if (!items[i].Children.empty())
            states[i] = StateOfChildren(items, states, static_cast<int>(i));
    }
}

// Ticks or clears the item and its whole subtree, then recomputes every parent state.
void SetItemTicked(const std::vector<InitialNodeItem>& items, std::vector<TickState>& states, int item, bool ticked)
{
    std::vector<int> pending{item};
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        states[current] = ticked ? TickState::Ticked : TickState::Clear;
        pending.insert(pending.end(), items[current].Children.begin(), items[current].Children.end());
    }
    UpdateParentStates(items, states);
}

void StoreNodeChecks(const std::vector<InitialNodeItem>& items, const std::vector<TickState>& states,
                     std::vector<InitialNode>& nodes)
{
    for (size_t i = 0; i < items.size(); ++i)
        nodes[items[i].Line].Selected = states[i] != TickState::Clear;
}

std::string InitialNodeLines(const std::vector<InitialNode>& nodes)
{
    std::string text;
    if (!nodes.empty())
        AppendNodeLines(nodes, 0, 1, text);
    return text;
}
