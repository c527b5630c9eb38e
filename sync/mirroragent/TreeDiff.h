#pragma once
// The plan of a synchronisation: the source tree compared with the target tree, node by node,
// matched by comparison title under matched parents. Each target child is matched at most once,
// so a second source sibling of the same title takes the next unmatched one or is added. Each
// node (by Id) is walked once on either side, so a damaged list whose nodes repeat an Id cannot
// lead the walk round for ever.

#include <functional>
#include <string>
#include <vector>

#include "bookstore/BookNode.h"

namespace Tamrovel::Sync {

enum PlanAction : long { ActionNothing = 0, ActionAdd = 1, ActionOverwrite = 2 };

// One source node of the plan: its element and what it needs, without a copy of its attributes
// (a plan of many nodes would hold every attribute twice).
struct PlanEntry {
    xmlNodePtr element = nullptr;
    long sourceId = -1;
    long action = ActionNothing;
    long targetId = -1;
    // The place in the plan of the entry of the node's parent; -1 for a child of the source root.
    long parent = -1;
};

// Every node below the source root, parents before children, in document order. A node that
// `unfinished` names (by its source Id) is overwritten even when the times say it is in step:
// an earlier run left its files unconfirmed. Once `stopped` says so (it is asked every few
// hundred nodes), the walk ends with the plan as far as it got.
std::vector<PlanEntry> DiffTrees(const CBookNode& sourceRoot, const CBookNode& targetRoot,
                                 const std::function<bool(long)>& unfinished = {},
                                 const std::function<bool()>& stopped = {});

// "无操作", "添加", "覆盖".
const char* ActionText(long action);

}  // namespace Tamrovel::Sync
