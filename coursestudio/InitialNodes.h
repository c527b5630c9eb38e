#pragma once
// The initial sections of a new course: the line format of InitialNodes.txt, the tick tree the
// new-course wizard builds from it, and the section lines of its summary. No windows here: the
// wizard's tree control mirrors the items and states computed below.

#include "coursestore/NewCourseParams.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One item of the tick tree: the line it shows and where it hangs.
struct InitialNodeItem {
    int Line = 0;
    int Parent = -1;  // index of the parent item, -1 for a top-level item
    std::vector<int> Children;
};

enum class TickState { Clear, Ticked, Mixed };

// Appends a node for each line until a line of other than five fields (a blank line included; one
// final line break is allowed), which ends the reading with false; the links are not checked.
bool ParseInitialNodeLines(std::string_view text, std::vector<InitialNode>& nodes);
// Parses the text of InitialNodes.txt (UTF-8, line ends as read): one section per line, five
// fields "Title,FirstChild,NextSibling,Page,Selected". False for a line of other than five fields
// (a blank line included; one final line break is allowed) and for links that do not form a tree
// below line 0: a link to line 0 or beyond the last line, a line reached twice, a loop.
bool ParseInitialNodes(std::string_view text, std::vector<InitialNode>& nodes);
// Reads the CP936 file and parses it; false when it cannot be read or is refused.
bool LoadInitialNodes(const std::filesystem::path& path, std::vector<InitialNode>& nodes);

// The items in the order they are added to the tree: line 0 and its sibling chain at the top,
// each item followed by its children. Nodes must have passed ParseInitialNodes.
std::vector<InitialNodeItem> BuildNodeTree(const std::vector<InitialNode>& nodes);
// The start states: a leaf is ticked when its line is Selected, a parent follows its children
// (ticked when all are, clear when none is, mixed otherwise).
std::vector<TickState> ApplyNodeChecks(const std::vector<InitialNodeItem>& items, const std::vector<InitialNode>& nodes);
// Recomputes the parents' states from the leaves after a leaf or a branch changed.
void UpdateParentStates(const std::vector<InitialNodeItem>& items, std::vector<TickState>& states);
// Ticks or clears an item with its whole branch, then its parents follow.
void SetItemTicked(const std::vector<InitialNodeItem>& items, std::vector<TickState>& states, int item, bool ticked);
// Every item's line takes Selected from its state. A parent in the mixed state counts as
// selected, so that its ticked descendants are created under it.
void StoreNodeChecks(const std::vector<InitialNodeItem>& items, const std::vector<TickState>& states,
                     std::vector<InitialNode>& nodes);

// The summary's section lines: for each selected line "\r\n", ten blanks, two per level (level 1
// at the top) and the title, then its children; an unselected line hides its branch.
std::string InitialNodeLines(const std::vector<InitialNode>& nodes);
