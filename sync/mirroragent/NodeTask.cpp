#include "sync/mirroragent/NodeTask.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "coursestore/StorableText.h"
#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/Text.h"
#include "sync/mirroragent/ElementNode.h"
#include "sync/mirroragent/TreeDiff.h"

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

namespace {

std::string Folder(const std::string& source, bool second)
{
    const size_t split = source.find(';');
    return second ? source.substr(split + 1) : source.substr(0, split);
}

// The entry of the list that names the same file as the other side's entry; a server's name that
// is no CP936 text names no file of this side.
const FileListEntry* FindByName(const FileList& list, const FileListEntry& other)
{
    if (!other.listedName.empty())
        return nullptr;
    for (const auto& entry : list)
        if (entry.listedName.empty() && SameFileName(entry.name, other.name))
            return &entry;
    return nullptr;
}

// The entry's name as a row shows it: stray bytes as \xHH.
std::string ShownName(const FileListEntry& entry)
{
    return entry.listedName.empty() ? ShowableText(entry.name) : FromCp936Shown(entry.listedName);
}

std::string LinkRefusal(const std::string& shownName)
{
    return "本地的 " + shownName + " 是一个链接，同步不跟随链接，没有同步它！";
}

// Why the entry cannot travel between the sides ("" when it can): a server's name that is no CP936
// text has no local form, nor a name the server listed with a character it cannot hold; a local
// name that CP936 cannot hold has no form on the server; a local link is never followed nor
// replaced through.
std::string NameRefusal(const FileListEntry& entry, long direction)
{
    if (entry.isLink)
        return LinkRefusal(ShownName(entry));
    if (direction != 0 && (!entry.listedName.empty() || !IsServableName(entry.name)))
        return "服务器上的文件名 " + ShownName(entry) + " 含有 GB2312 以外的字符，无法下载，请您在服务器上改名后再同步！";
    if (direction == 0 && !FitsCp936(entry.name))
        return "文件名 " + ShownName(entry) + " 含有不能同步的字符（GB2312 以外的字符），请您改名后再同步！";
    return {};
}

// The local link the name lies below ("5\\a" below the link "5"); nothing when none.
const FileListEntry* LinkAbove(const FileList& local, const std::string& name)
{
    for (const auto& entry : local)
        if (entry.isLink && name.size() > entry.name.size() && name[entry.name.size()] == '\\' &&
            SameFileName(std::string_view(name).substr(0, entry.name.size()), entry.name))
            return &entry;
    return nullptr;
}

// Why the transfer's local place cannot be written or read ("" when it can): a link on the way to
// it from the package's folder (the node's folder, the resource folder, a folder above it), which a
// download would write through. The list names the entries below the node's folder; this sees the
// place as it is when the transfer runs. The link is named as the list names its entries, or by
// its whole path when it lies above the list's base.
std::string WayRefusal(const fs::path& package, const std::string& base, const std::string& localPath)
{
    if (package.empty())
        return {};
    const fs::path link = FirstLinkOnTheWay(package, fs::path(localPath).lexically_relative(package).string());
    if (link.empty())
        return {};
    const fs::path below = link.lexically_relative(base);
    if (below.empty() || below == "." || *below.begin() == "..")
        return LinkRefusal(ShowableText(link.string()));
    std::string name = below.generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return LinkRefusal(ShowableText(name));
}

fs::path LocalPathOf(const std::string& base, const std::string& name)
{
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return fs::path(base) / relative;
}

}  // namespace

NodeTask::NodeTask(long taskDirection, const CLoginSession& session, long courseId, long source, long target,
                   std::string nodeTitle, double size, long planAction)
    : direction(taskDirection),
      sourceId(source),
      targetId(target),
      title(std::move(nodeTitle)),
      contentSize(size),
      action(planAction),
      m_login(session),
      m_courseId(courseId)
{
}

bool NodeTask::Run()
{
    NotifyStart();
    try {
        if (!lists)
            throw CRunException("栏目列表没有打开！");
        {
            std::lock_guard guard(lists->lock);
            lists->UseIdIndexes();
        }
        if (!data) {
            data = std::make_unique<CCourseDataSession>(m_login, m_courseId);
            // A cancelled or stopped task's request under way ends at once, not at its time limit.
            data->SetCancelCheck([this] { return TaskWork::IsCancelled(); });
        }
        // Unfinished from the first request on: an add the other side carried out may never
        // have been answered.
        if (record && action != ActionNothing)
            record->BeginNode(direction, sourceId);
        if (action == ActionAdd) {
            AddNode();
            action = ActionOverwrite;
        }
        if (action == ActionOverwrite) {
            AlignId();
            switch (TransferFiles()) {
            case Transfers::Cancelled:
                NotifyCancel();
                return false;
            case Transfers::Failed:
                // Reported by the transfer that failed; the node's time stays as it was.
                return false;
            case Transfers::Refused: {
                std::string text;
                for (const std::string& refusal : m_refusals)
                    text += (text.empty() ? "" : "；") + refusal;
                NotifyRefused(text);
                return false;
            }
            case Transfers::Done:
                break;
            }
            CopyAttributes();
            if (record)
                record->EndNode(direction, sourceId);
        }
        if (!TaskWork::IsCancelled())
            NotifyComplete();
        return true;
    } catch (const CRunException& e) {
        if (IsLastingFailure(e))
            NotifyRefused(e.what());
        else
            NotifyError(e.what());
    } catch (...) {
        NotifyError("未指定错误！");
    }
    return false;
}

CBookNode NodeTask::LocalNode(long id)
{
    CBookNode node;
    if (!FindNode(lists->local, id, node))
        throw CRunException("本地课件中找不到栏目 " + std::to_string(id) + "！");
    return node;
}

CBookNode NodeTask::ServerNode(long id)
{
    CBookNode node;
    if (!FindNode(lists->server, id, node))
        throw CRunException("服务器课件中找不到栏目 " + std::to_string(id) + "！");
    return node;
}

void NodeTask::AddNode()
{
    std::lock_guard guard(lists->lock);
    if (direction != 0) {
        CBookNode server = ServerNode(sourceId);
        CBookNode parent = LocalNode(server.GetParentId());
        CBookNode node;
        node.SetAttribute("Id", CXmlValue::Int(static_cast<int32_t>(sourceId)));
        node.SetAttribute("Title", CXmlValue::Text(server.GetComparisonTitle()));
        parent.AppendChild(node);
    } else {
        CBookNode local = LocalNode(sourceId);
        data->AppendEmptyNode(local.GetParentId(), sourceId, local.GetComparisonTitle());
    }
}

void NodeTask::AlignId()
{
    if (targetId == -1 || targetId == sourceId)
        return;
    std::lock_guard guard(lists->lock);
    if (direction != 0)
        LocalNode(targetId).SetIdMovingOther(sourceId);
    else
        data->RefreshId(targetId, sourceId);
    targetId = sourceId;
}

std::vector<FileTransferTask> NodeTask::PlanTransfers(const FileList& local, const FileList& server,
                                                      const std::string& base, long rootPathType)
{
    std::vector<FileTransferTask> transfers;
    auto make = [&](const FileListEntry& entry, long kind) {
        FileTransferTask transfer;
        transfer.direction = direction;
        transfer.data = data.get();
        transfer.kind = kind;
        transfer.localPath = LocalPathOf(base, entry.name).string();
        transfer.rootPathType = rootPathType;
        transfer.name = entry.name;
        transfer.listedName = entry.listedName;
        transfer.isDirectory = entry.isDirectory;
        transfer.size = static_cast<std::int64_t>(std::trunc(entry.size));
        transfer.time = entry.time;
        transfer.retryPause = transferRetryPause;
        transfers.push_back(std::move(transfer));
    };
    // Refused by itself, whichever side it is on: the node's other files go on.
    auto refuse = [&](const FileListEntry& entry, std::string refusal) {
        make(entry, TransferCopy);
        transfers.back().refusal = std::move(refusal);
    };
    // A server's name outside the node's part names no file of it (nor any place here).
    FileList serverOwn;
    for (const auto& entry : server) {
        if (IsNodeFileName(entry.name, sourceId))
            serverOwn.push_back(entry);
        else
            refuse(entry,
                   "服务器返回的文件名 \"" + ShownName(entry) + "\" 不属于栏目 " + std::to_string(sourceId) + "！");
    }
    const FileList& sourceList = direction != 0 ? serverOwn : local;
    const FileList& targetList = direction != 0 ? local : serverOwn;
    for (const auto& entry : sourceList) {
        if (entry.isDirectory && !entry.isLink)
            continue;
        if (std::string refusal = NameRefusal(entry, direction); !refusal.empty()) {
            refuse(entry, std::move(refusal));
            continue;
        }
        if (LinkAbove(local, entry.name))
            continue;
        const FileListEntry* target = FindByName(targetList, entry);
        // An upload this side never saw confirmed whole is sent again, whatever the server lists.
        const bool unfinished = direction == 0 && record && record->HasUpload(rootPathType, entry.name);
        if (target && target->isLink)
            refuse(*target, NameRefusal(*target, direction));
        else if (!target || entry.Compare(*target) != 0 || unfinished)
            make(entry, TransferCopy);
    }
    for (const auto& entry : targetList) {
        // A local link where the server lists a folder is named here: the walk above passes folders.
        const FileListEntry* source = FindByName(sourceList, entry);
        if ((source && !(entry.isLink && source->isDirectory)) || LinkAbove(local, entry.name))
            continue;
        if (entry.isLink || (direction == 0 && !IsServableName(entry.name)))
            refuse(entry, entry.isLink ? NameRefusal(entry, direction)
                                       : "服务器上的文件名 " + ShownName(entry) +
                                             " 含有 GB2312 以外的字符，无法删除，请您在服务器上删除它！");
        else
            make(entry, TransferDelete);
    }
    return transfers;
}

NodeTask::Transfers NodeTask::TransferFiles()
{
    fs::path contentFile, resourceFiles;
    {
        std::lock_guard guard(lists->lock);
        const CBookNode local = LocalNode(sourceId);
        contentFile = local.GetContentFile();
        resourceFiles = local.GetResourceFolder();
    }
    const std::string dataFolder = Folder(lists->localSource, false);
    const std::string resourceFolder = Folder(lists->localSource, true);
    const std::string id = std::to_string(sourceId);
    if (!documentPlanned) {
        FileList localList, serverList;
        BuildLocalFileList(localList, contentFile.string(), dataFolder);
        data->GetFileList(serverList, RootData, id + ".xml");
        documentTransfers = PlanTransfers(localList, serverList, dataFolder, RootData);
        documentPlanned = true;
    }
    if (!resourcePlanned) {
        FileList localList, serverList;
        BuildLocalFileList(localList, resourceFiles.string(), resourceFolder);
        data->GetFileList(serverList, RootCourseware, id + "\\");
        resourceTransfers = PlanTransfers(localList, serverList, resourceFolder, RootCourseware);
        resourcePlanned = true;
    }
    // A failed transfer does not stop the others: the node's next run has less to do. A refused
    // one is not tried again; the node fails for good once the others went.
    Transfers outcome = Transfers::Done;
    for (auto* transfers : {&documentTransfers, &resourceTransfers}) {
        const std::string& base = transfers == &documentTransfers ? dataFolder : resourceFolder;
        for (auto& transfer : *transfers) {
            if (transfer.done || transfer.refused)
                continue;
            if (transfer.refusal.empty())
                transfer.refusal = WayRefusal(lists->package, base, transfer.localPath);
            transfer.data = data.get();
            transfer.record = direction == 0 ? record : nullptr;
            transfer.fetchHelpers = fetchHelpers;
            transfer.sink = this;
            transfer.cancel = this;
            if (!transfer.Run()) {
                if (TaskWork::IsCancelled())
                    return Transfers::Cancelled;
                if (!transfer.refused)
                    outcome = Transfers::Failed;
            }
        }
    }
    return outcome == Transfers::Done && !m_refusals.empty() ? Transfers::Refused : outcome;
}

void NodeTask::OnRefused(const char* text)
{
    if (std::find(m_refusals.begin(), m_refusals.end(), text) == m_refusals.end())
        m_refusals.emplace_back(text);
}

void NodeTask::OnProgress(long percent, long amount)
{
    transferred += percent;
    // 100 is the node's completion alone: a node whose bytes all went may still fail (a file
    // refused) or have its attributes to copy. Without a size there is nothing to measure by.
    const long whole = contentSize > 0 ? static_cast<long>(std::min(99.0, std::floor(transferred * 100 / contentSize)))
                                       : 0;
    NotifyProgress(whole, amount);
}

void NodeTask::CopyAttributes()
{
    std::unique_lock guard(lists->lock);
    if (direction != 0) {
        CBookNode server = ServerNode(sourceId);
        CBookNode local = LocalNode(sourceId);
        for (const auto& [name, value] : server.GetAttributes())
            local.SetAttribute(name, value);
        local.Save();
        // On the disk before the node counts as done: the list itself is written at the job's end.
        // The line takes its place among the list's changes under the lock, and is flushed after
        // it, while the other nodes go on.
        if (lists->log) {
            lists->log->RecordNode(local);
            guard.unlock();
            lists->log->Flush();
        }
        return;
    }
    CBookNode local = LocalNode(sourceId);
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const auto& [name, value] : local.GetAttributes())
        attributes.emplace_back(name, value.ToText());
    guard.unlock();
    const std::string blob = MakeNodeInfoBlob(attributes);
    // Attributes that never reached the server must not end in "完成".
    for (int attempt = 1;; ++attempt) {
        try {
            data->SetNodeInfo(sourceId, blob);
            return;
        } catch (const CRunException&) {
            if (attempt >= 5)
                throw;
        }
    }
}

}  // namespace Tamrovel::Sync
