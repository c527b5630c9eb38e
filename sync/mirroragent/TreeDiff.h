#pragma once
// The plan of a synchronisation: the source tree compared with the target tree, node by node,
// matched by comparison title under matched parents. Each target child is matched at most once,
// so a second source sibling of the same title takes the next unmatched one or is added.

#include <string>
#include <vector>

#include "bookstore/BookNode.h"

namespace Tamrovel::Sync {

enum PlanAction : long { ActionNothing = 0, ActionAdd = 1, ActionOverwrite = 2 };

struct PlanEntry {
    CBookNode source;
    long action = ActionNothing;
    long targetId = -1;
};

// Every node below the source root, parents before children, in document order.
std::vector<PlanEntry> DiffTrees(const CBookNode& sourceRoot, const CBookNode& targetRoot);

// "无操作", "添加", "覆盖".
const char* ActionText(long action);

}  // namespace Tamrovel::Sync
