#pragma once
// The append-only record of what a job changed in the package's node list since NodeList.xml was
// last written, NodeList.log in the package folder. A node whose files all arrived is recorded
// with every attribute it has and each Id change as it is made, each line flushed to the disk
// before the job goes on; NodeList.xml itself is written once, when the job ends, and the record
// then removed. So a job flushes a line for each node instead of the whole list twice, and a run
// that was killed, or cut by a crash of the system, leaves the list as it was and the record of
// what followed, which the next run folds into the list before it plans.
//
// Lines (UTF-8, LF), the first naming the list they follow (its inode, size and time):
//   List,<inode>,<size>,<seconds>,<nanoseconds>
//   Node,<parent id>,<id>{,<name>=<value>}      Id,<old id>,<new id>
// with '%', ',', '=', CR and LF of names and values as %XX. A last line without its LF (torn by a
// crash) and lines that cannot be read are left out; a record that follows another list than the
// one there (its changes were written, the record's removal was lost) is left out whole.

#include <filesystem>
#include <mutex>
#include <string>

#include "bookstore/BookNode.h"
#include "bookstore/XmlBookStore.h"

namespace Tamrovel::Sync {

class CNodeListLog {
public:
    // The record of the list as it is now; the file is made with its first line.
    CNodeListLog(std::filesystem::path file, const std::filesystem::path& nodeList);
    ~CNodeListLog();
    CNodeListLog(const CNodeListLog&) = delete;
    CNodeListLog& operator=(const CNodeListLog&) = delete;

    static std::filesystem::path PathIn(const std::filesystem::path& packageFolder);
    // Applies the file's lines, when it follows the store's list, through the node classes (the
    // store's saves deferred by the caller). Returns the count of lines applied.
    static long FoldInto(const std::filesystem::path& file, CXmlBookStore& store);

    // Records the node with every attribute it has now. Throws CFileException when the line
    // cannot be written and flushed.
    void NodeFinished(const CBookNode& node);
    void IdChanged(long oldId, long newId);
    // NodeFinished in two halves, for threads that change the list under one lock: RecordNode,
    // under that lock, puts the line in the order of the list's changes; Flush, after the lock is
    // let go, writes what was recorded and flushes it, so that one node's flush does not hold up
    // the others' work on the list. Once Flush returns, the node's line is on the disk.
    void RecordNode(const CBookNode& node);
    void Flush();
    // Removes the file: the list holds what it recorded.
    void Remove();

private:
    void Append(const std::string& line);

    std::filesystem::path m_file;
    std::string m_listLine;
    // Lines recorded and not yet written, in the order of the changes.
    std::mutex m_recordLock;
    std::string m_recorded;
    // One write and flush at a time.
    std::mutex m_writeLock;
    int m_fd = -1;
    // The error of a write or flush that failed; 0 while none has.
    int m_failedWith = 0;
};

}  // namespace Tamrovel::Sync
