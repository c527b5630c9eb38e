#include "coursestudio/EditorSave.h"

#include "foundation/FolderOps.h"
#include "foundation/PageBound.h"
#include "foundation/PageText.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The page's bytes with LF line ends: CNodeFile::SavePage writes them with CR LF.
std::string PageBytes(std::string_view utf8)
{
    return Tamrovel::PageBytesFromUtf8(Tamrovel::ReplaceAll(utf8, "\r\n", "\n"));
}

}  // namespace

std::string EncodePageText(std::string_view utf8)
{
    return Tamrovel::File::ToWindowsLineEnds(PageBytes(utf8));
}

std::string ReadPageText(const fs::path& page)
{
    try {
        return Tamrovel::PageTextToUtf8(
            Tamrovel::File::FromWindowsLineEnds(Tamrovel::File::ReadPageIfAny(page).value_or(std::string())), true);
    } catch (...) {
        return {};
    }
}

CEditorSave::CEditorSave(const fs::path& pagePath, const fs::path& nodeResourceFolder)
    : m_pagePath(pagePath),
      m_nodeResourceFolder(nodeResourceFolder),
      m_gathering(pagePath, nodeResourceFolder)
{
}

CEditorSave::~CEditorSave()
{
    SettleCopies();
}

void CEditorSave::SettleCopies()
{
    // The page's own file tells: replaced, the copies belong to it; else they go.
    if (m_copies)
        m_copies->Settle({});
    m_copies.reset();
}

bool CEditorSave::Prepare(std::string content, const PageAddresses& addresses, std::string_view unedited)
{
    m_resources.clear();
    m_failed.clear();
    // The engine writes the body its own way (attribute quotes, entities, line ends), so the
    // file's bytes never tell whether the teacher edited the page; its text since loading does.
    if (content == unedited) {
        m_strContent = std::move(content);
        return false;
    }
    m_gathering.GatherResources(content, addresses, m_resources);
    m_strContent = std::move(content);
    std::string stored;
    try {
        stored = Tamrovel::File::ReadPageIfAny(m_pagePath).value_or(std::string());
    } catch (...) {
        return true;
    }
    return stored != EncodePageText(m_strContent);
}

size_t CEditorSave::CopyCount() const
{
    size_t count = 0;
    for (const ResourceCopy& record : m_resources)
        count += record.bCopy ? 1 : 0;
    return count;
}

void CEditorSave::BeginEntry(std::vector<fs::path> files, std::vector<fs::path> folders)
{
    COperationJournal::Intent intent;
    intent.kind = COperationJournal::Kind::PageSave;
    intent.page = m_pagePath;
    struct stat page {};
    intent.pageInode = ::stat(m_pagePath.c_str(), &page) == 0 ? static_cast<std::uint64_t>(page.st_ino) : 0;
    intent.files = std::move(files);
    intent.folders = std::move(folders);
    m_copies.emplace(COperationJournal::OfNodeResource(m_nodeResourceFolder).Begin(intent));
}

void CEditorSave::CopyResources(const Tamrovel::DownloadLimits& limits, Tamrovel::IProgress* progress)
{
    SettleCopies();
    // Copies never go through a link or out of the course: the page is then not saved at all.
    m_strRefusal = m_gathering.ResFolderRefusal();
    if (!m_strRefusal.empty())
        return;
    // A save a kill cut short goes first; a journal that cannot be written copies nothing.
    COperationJournal::OfNodeResource(m_nodeResourceFolder).Recover({});
    std::vector<fs::path> files;
    for (const ResourceCopy& record : m_resources)
        if (record.bCopy)
            files.emplace_back(record.strTarget);
    std::vector<size_t> failed;
    try {
        if (!files.empty()) {
            // The resource folder a page without one gets is made only once the entry names it,
            // so that an undone save takes it along.
            const fs::path res = Tamrovel::File::WithoutTrailingSlash(m_gathering.GetResFolder());
            std::error_code ec;
            std::vector<fs::path> folders;
            if (!fs::exists(fs::symlink_status(res, ec)))
                folders.emplace_back(res);
            BeginEntry(std::move(files), folders);
            for (const fs::path& folder : folders)
                Tamrovel::File::MakeFolder(folder);
        }
        failed = ::CopyResources(m_resources, limits, progress, &m_bNoSpace, m_copies.has_value());
    } catch (const std::exception& error) {
        // Without room for the entry or the folder, the page is not saved without its pictures.
        m_bNoSpace = m_bNoSpace || IsNoSpace(error);
        for (size_t i = 0; i < m_resources.size(); ++i)
            if (m_resources[i].bCopy)
                failed.push_back(i);
    }
    for (size_t index : failed) {
        RestoreOldAddress(m_strContent, m_resources[index]);
        m_failed.push_back(m_resources[index].strSource);
    }
}

bool CEditorSave::Write(const std::function<bool(std::string_view)>& savePage)
{
    m_strWriteFailure.clear();
    if (!m_strRefusal.empty()) {
        m_strWriteFailure = "保存文件失败！\n页面 " + m_pagePath.string() + " 没有保存：" + m_strRefusal +
                            "，已拒绝写入。";
        return false;
    }
    // A page whose pictures the disk had no room for is not saved with them missing: nothing is
    // written, the copies made go, and the teacher's text stays in the editor.
    if (m_bNoSpace) {
        SettleCopies();
        m_strWriteFailure = NoSpaceMessage();
        return false;
    }
    bool written = false;
    bool noSpace = false;
    try {
        // A page written without copies is named in the journal too, so that what a kill leaves
        // of its write goes.
        if (!m_copies)
            BeginEntry({}, {});
        // The copies are on the disk before the page that names them replaces the old one.
        written = m_copies->Commit([&] { return savePage(PageBytes(m_strContent)); });
    } catch (const CNoSpaceException& error) {
        m_strWriteFailure = error.Message();
    } catch (const std::exception& error) {
        // Any other cause is told after the plain failure to save.
        noSpace = IsNoSpace(error);
        m_strWriteFailure = std::string("保存文件失败！\n") + error.what();
    }
    SettleCopies();
    if (noSpace)
        m_strWriteFailure = NoSpaceMessage();
    return written;
}

std::string CEditorSave::NoSpaceMessage() const
{
    // The resource folder, or the page's when the undone save took the one it made along.
    const fs::path res = m_gathering.GetResFolder();
    std::error_code ec;
    return CNoSpaceException(fs::is_directory(res, ec) ? res : m_pagePath.parent_path()).Message();
}

std::string CEditorSave::WriteFailureMessage() const
{
    return m_strWriteFailure.empty() ? "保存文件失败！" : m_strWriteFailure;
}

std::string CEditorSave::FailureMessage() const
{
    if (m_failed.empty())
        return {};
    std::string message = "以下资源文件没有保存到页面的资源文件夹，页面仍使用它们原来的地址：";
    for (const std::string& source : m_failed)
        message += "\n" + source;
    return message;
}
