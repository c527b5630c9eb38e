/*
 * Decides whether a local entry must be sent again, given its server counterpart.
 */
#include "sync/coursemirror/MirrorFileEntry.h"

long MirrorFileEntry::Compare(const MirrorFileEntry& other) const
{
    if (IsDirectory || Size < other.Size || static_cast<long long>(Size - other.Size) != 0 ||
        LastWriteTime != other.LastWriteTime)
        return 2;
    return 0;
}
