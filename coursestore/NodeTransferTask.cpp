#include "coursestore/NodeTransferTask.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseContext.h"
#include "coursestore/ImportReport.h"
#include "coursestore/NodeFile.h"
#include "coursestore/OperationJournal.h"
#include "coursestore/PageUtil.h"
#include "coursestore/UserPrompt.h"
#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

#include <optional>

namespace fs = std::filesystem;
using Tamrovel::CRunException;

namespace {

// Thrown when the user cancels; ends the task without a message.
struct CTransferCancelled {};

// A stored path of content in a section's folder split at its first "\": the folder ("N12" of
// "N12\a\b.htm") and the file in it ("a\b.htm", empty when it names none).
std::pair<std::string, std::string> SplitStoredPath(const std::string& path)
{
    const size_t slash = path.find('\\');
    if (slash == std::string::npos)
        return {path, {}};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// Why the stored content cannot go into an export as it is, or "" when it can: an export carries
// only the section's own folder, and its index only paths an import can take and addresses a
// course may carry.
std::string WhyNotExported(int id, int type, const std::string& path)
{
    if (type == NodeContentNone)
        return {};
    if (type == NodeContentLink && !Tamrovel::IsAllowedOutsideLink(path))
        return "地址 " + path + " 可能运行脚本或打开读者的文件，没有导出";
    if (type == NodeContentLink && path.find("://") != std::string::npos)
        return {};
    if (const std::string refusal = Tamrovel::RelativePathRefusal(path); !refusal.empty())
        return refusal + "，没有导出";
    if (type == NodeContentLink || type == NodeContentInSiteLink)
        return {};
    const auto [folder, file] = SplitStoredPath(path);
    if (file.empty() || !Tamrovel::EqualsNoCase(folder, "N" + std::to_string(id)))
        return "文件 " + path + " 不在栏目自己的文件夹中，没有导出";
    return {};
}

}  // namespace

bool CNodeTransferTask::Execute(bool bExport, CNodeFile& section, const fs::path& folder,
                                Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack)
{
    m_bExport = bExport;
    m_pSection = &section;
    m_folder = folder;
    m_bCancelled = false;
    m_strError.clear();
    m_skipped.clear();
    IUserPrompt* prompt = section.GetCourse().GetPrompt();
    Run(
        [&](CThreadTask&) {
            try {
                if (m_bExport)
                    Export();
                else
                    Import();
                if (m_skipped.empty())
                    return true;
                // An export that left things out is still whole for the rest and stays; its end is
                // told here in one box, where it went and what it lacks.
                const std::string note = m_bExport
                                             ? FormatSkippedExports(m_skipped, m_pSection->GetTitle(), m_folder.string())
                                             : FormatSkippedImports(m_skipped);
                if (prompt)
                    prompt->ShowMessage(note, "提示", Tamrovel::MessageIcon::Warning);
                if (m_bExport)
                    return true;
                m_strError = note;
            } catch (const CTransferCancelled&) {
                m_bCancelled = true;
            } catch (const Tamrovel::CException& error) {
                m_strError = error.what();
                if (prompt)
                    prompt->ShowMessage(m_strError, "错误", Tamrovel::MessageIcon::Error);
            }
            return false;
        },
        callBack);
    return GetState() == stateDone;
}

void CNodeTransferTask::Step(const std::string& status)
{
    ShowStatus(status);
    if (IsCancelled())
        throw CTransferCancelled();
}

void CNodeTransferTask::Export()
{
    Step("正在分析导出栏目信息");
    std::vector<NodeInfoRecord> records;
    ExportNode(*m_pSection, records);
    WriteNodeInfoFile(m_folder / NodeInfoFileName, records);
}

void CNodeTransferTask::ExportNode(CNodeFile& section, std::vector<NodeInfoRecord>& records)
{
    Step(Tamrovel::FormatText("正在导出栏目\"%s\"", section.GetTitle().c_str()));
    NodeInfoRecord record;
    record.Index = static_cast<int>(records.size());
    record.Id = section.GetId();
    record.Title = section.GetTitle();
    record.Type = section.GetType();
    record.Path = section.GetPath();
    record.OpenType = section.GetDatabase().GetOpenType(section.GetId());
    const std::string name = "栏目“" + record.Title + "”";
    if (const std::string why = WhyNotExported(record.Id, record.Type, record.Path); !why.empty()) {
        m_skipped.push_back({name, why});
        record.Type = NodeContentNone;
        record.Path.clear();
    }
    record.CheckWritable();
    const size_t self = records.size();
    records.push_back(record);

    std::vector<fs::path> links;
    section.CopyFolderTo(m_folder / std::to_string(record.Index), &links);
    for (const fs::path& link : links)
        m_skipped.push_back({link.string() + "（" + name + "）", "是符号链接，为安全起见没有导出"});

    CNodeFileList children;
    if (!section.GetChildren(children))
        throw CRunException("读取数据库失败！");
    if (children.empty())
        return;
    records[self].FirstChild = static_cast<int>(records.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const size_t k = records.size();
        ExportNode(*children[i], records);
        records[k].NextSibling = i + 1 < children.size() ? static_cast<int>(records.size()) : -1;
    }
}

void CNodeTransferTask::Import()
{
    Step("正在分析文件夹合法性...");
    std::error_code ec;
    if (!fs::is_directory(m_folder, ec))
        throw CRunException("指定的文件夹不存在！");
    if (!fs::is_regular_file(m_folder / NodeInfoFileName, ec))
        throw CRunException("指定的文件夹不合法！");
    Step("正在分析导入信息...");
    const std::vector<NodeInfoRecord> records = ReadNodeInfoFile(m_folder / NodeInfoFileName);
    if (records.empty())
        return;
    const COperationJournal journal = COperationJournal::OfCourse(m_pSection->GetCourse());
    const COperationJournal::CourseState state = COperationJournal::StateOf(m_pSection->GetCourse());
    journal.Recover(state);
    CBookDatabase::CBatch batch(m_pSection->GetDatabase());
    // New sections get their content in their new folders; a section that was there keeps its
    // page and files until the import commits, its new content waiting in the stage.
    COperationJournal::CEntry entry = journal.BeginNewSections(m_pSection->GetDatabase(), batch, true);
    const COperationJournal::Intent& intent = entry.GetIntent();
    m_nFirstNewId = intent.firstId;
    m_stage = intent.stage;
    try {
        ImportNodeContent(*m_pSection, records[0]);
        ImportChildren(records, records[0], *m_pSection);
    } catch (const CNoSpaceException&) {
        // A full disk keeps nothing of the import: the rows roll back and the files made go. The
        // teacher is told of the course's section folder, which stays, rather than of the stage.
        batch.Rollback();
        entry.Settle(state);
        throw CNoSpaceException(journal.GetNodeResourceFolder());
    } catch (...) {
        // After a failure or a cancel the sections imported so far stay, as their files do; the
        // failure is told.
        try {
            entry.CommitAndSettle(batch, state);
        } catch (...) {
        }
        throw;
    }
    entry.CommitAndSettle(batch, state);
}

void CNodeTransferTask::ImportChildren(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& parentRecord,
                                       CNodeFile& parent)
{
    for (int i = parentRecord.FirstChild; i > 0; i = records[i].NextSibling) {
        Step(Tamrovel::FormatText("正在导入栏目\"%s\"", records[i].Title.c_str()));
        if (m_bIntoTeacherNode)
            ImportIntoSameTitle(records, records[i], parent);
        else
            ImportRecord(records, records[i], parent);
    }
}

void CNodeTransferTask::ImportRecord(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& record,
                                     CNodeFile& parent)
{
    std::optional<CNodeFile> child;
    try {
        child.emplace(parent.AddChild(record.Title));
    } catch (const Tamrovel::CException& error) {
        const std::string reason = parent.GetDatabase().GetLastError();
        SkipSubtree(records, record, WhyNotAdded(record.Title, reason.empty() ? error.what() : reason));
        return;
    }
    try {
        ImportNodeContent(*child, record);
    } catch (const CNoSpaceException&) {
        throw;
    } catch (const Tamrovel::CException& error) {
        // A section without its content would look imported; it goes with its content.
        child->Delete();
        SkipSubtree(records, record, error.what());
        return;
    }
    ImportChildren(records, record, *child);
}

// The section of the same title takes the record's content; its own sections stay, and no section
// is added or deleted. A record without a counterpart is left out with everything below it.
void CNodeTransferTask::ImportIntoSameTitle(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& record,
                                            CNodeFile& parent)
{
    CNodeFile target = parent.FindChildByTitle(record.Title);
    if (target.GetId() <= 0)
        return;
    try {
        ImportNodeContent(target, record);
    } catch (const CNoSpaceException&) {
        throw;
    } catch (const Tamrovel::CException& error) {
        SkipSubtree(records, record, error.what());
        return;
    }
    ImportChildren(records, record, target);
}

// The section of the record and all below it stay out; each is named with its resource folder.
void CNodeTransferTask::SkipSubtree(const std::vector<NodeInfoRecord>& records, const NodeInfoRecord& record,
                                    const std::string& reason)
{
    auto name = [&](const NodeInfoRecord& entry) {
        return (m_folder / std::to_string(entry.Index)).string() + "（栏目“" + entry.Title + "”）";
    };
    m_skipped.push_back({name(record), reason});
    // The file was checked when read: links only point further down, so these walks end.
    std::vector<int> pending;
    if (record.FirstChild > 0)
        pending.push_back(record.FirstChild);
    while (!pending.empty()) {
        const NodeInfoRecord& below = records[pending.back()];
        pending.pop_back();
        m_skipped.push_back({name(below), "上级栏目未能导入"});
        if (below.NextSibling > 0)
            pending.push_back(below.NextSibling);
        if (below.FirstChild > 0)
            pending.push_back(below.FirstChild);
    }
}

void CNodeTransferTask::ImportNodeContent(CNodeFile& section, const NodeInfoRecord& record)
{
    const fs::path stage = section.GetId() < m_nFirstNewId ? m_stage / "new" / std::to_string(section.GetId())
                                                           : fs::path();
    const fs::path resourceFolder = m_folder / std::to_string(record.Index);
    // An export's resource folder that is a link would bring in whatever it points to.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(resourceFolder, ec);
    if (fs::is_symlink(status))
        throw CRunException("栏目的文件夹 " + resourceFolder.string() + " 是符号链接，为安全起见没有导入");
    if (!fs::is_directory(status))
        throw CRunException("导出文件夹中没有栏目的文件夹 " + resourceFolder.string());
    std::vector<fs::path> links;
    if (!section.ImportExportedContent(resourceFolder, record.Type, record.Path, record.OpenType, stage, &links))
        ThrowDatabaseFailure(section.GetDatabase());
    for (const fs::path& link : links)
        m_skipped.push_back({link.string(), "是符号链接，为安全起见没有导入"});
    if (record.Type == NodeContentNone || record.Type == NodeContentLink || record.Type == NodeContentInSiteLink)
        return;
    // The file the index names as the section's content must have come with the export.
    const std::string own = SplitStoredPath(record.Path).second;
    const fs::path file = resourceFolder / Tamrovel::FromStoredPath(own);
    const fs::file_status fileStatus = fs::symlink_status(file, ec);
    if (own.empty() || (!fs::is_regular_file(fileStatus) && !fs::is_symlink(fileStatus)))
        m_skipped.push_back({own.empty() ? record.Path : file.string(),
                             "导出文件夹中没有栏目“" + record.Title + "”的这个文件，栏目缺少它"});
}
