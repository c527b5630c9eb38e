#pragma once
// Section export and import: a section with all its descendants goes into a folder (NodeInfo.tni
// and one resource folder per section, named by its line) and comes back below a section of the
// same or another course. Runs as a worker task under the callback (the thread status box
// "导出栏目" or "导入目录"). The worker uses the course database while the calling thread
// only dispatches its events.

#include "coursestore/ImportReport.h"
#include "coursestore/NodeInfoRecord.h"
#include "foundation/ThreadTask.h"

#include <filesystem>
#include <string>
#include <vector>

class CNodeFile;

class CNodeTransferTask : public Tamrovel::CThreadTask {
public:
    // Exports the section into the folder (bExport) or imports the folder below the section (the
    // section takes line 0's content and keeps its title). True when the work was done; a failure
    // is shown through the course's prompt ("错误"); a cancel is no failure and is shown nowhere:
    // it gives false with WasCancelled(). A line whose section cannot be stored (a title too
    // long, content that cannot be copied) is left out with its sub-tree and the import goes on;
    // at the end every line left out, and every file the index names that the export lacks, is
    // shown ("提示") and the result is false. An export leaves out links and content stored
    // outside the section's folder (or an address no course may carry), writing such a section as
    // one without content; where it went and what it left out is shown in one box ("提示") and the
    // export stays, done: the caller tells the end of an export only when nothing was left out.
    bool Execute(bool bExport, CNodeFile& section, const std::filesystem::path& folder,
                 Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack);
    // An import into the teacher section fills the existing sections of the same titles (level by
    // level) instead of adding sections; an exported section without a counterpart is left out
    // with its sub-tree. Set before Execute.
    void SetIntoTeacherNode(bool into) { m_bIntoTeacherNode = into; }
    bool WasCancelled() const { return m_bCancelled; }
    // The text of the failure of the last run ("" when it did not fail).
    const std::string& GetError() const { return m_strError; }
    // What the last run left out.
    const std::vector<SkippedImport>& GetSkipped() const { return m_skipped; }

private:
    void Export();
    void ExportNode(CNodeFile& section, std::vector<NodeInfoRecord>& records);
    void Import();
    void ImportChildren(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& parentRecord,
                        CNodeFile& parent);
    void ImportIntoSameTitle(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& record, CNodeFile& parent);
    void ImportRecord(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& record, CNodeFile& parent);
    void SkipSubtree(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& record, const std::string& reason);
    void ImportNodeContent(CNodeFile& section, const NodeInfoRecord& record);
    void Step(const std::string& status);

    bool m_bIntoTeacherNode = false;
    bool m_bExport = true;
    CNodeFile* m_pSection = nullptr;
    std::filesystem::path m_folder;
    bool m_bCancelled = false;
    // While an import runs: the first Id it gives, and where content for sections that were there
    // before waits until the import commits.
    int m_nFirstNewId = 0;
    std::filesystem::path m_stage;
    std::string m_strError;
    std::vector<SkippedImport> m_skipped;
};
