/*
 * Carries the shared work of the course-site composers: the worker procedure that runs DoWork and
 * turns its outcome into a state, progress reports from folder walks, messages and recorded
 * problems, the screening of each section's stored path and files, and the video step of a
 * recorded lecture. CompileThreadProc catches every exception, discards the work when the run
 * failed, was cancelled or recorded any problem, and then calls SetDone. The section checks fill
 * m_problems and m_leftOutFiles, which RemoveLeftOutFiles later applies to a copy of the section
 * folders. ComposeVideoNode hands the stream to CAsfScriptCopier through a temporary file.
 */
#include "sitecomposer/BookCompiler.h"

#include "sitecomposer/AsfScriptCopier.h"

#include "coursestore/AppInfo.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseTreeReader.h"
#include "coursestore/EncodedScriptReader.h"
#include "coursestore/NodeContentType.h"
#include "coursestore/PageUtil.h"
#include "coursestore/SiteTemplates.h"
#include "coursestore/TitleCipher.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/IniFile.h"
#include "foundation/PageBound.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

#include <algorithm>
#include <system_error>

using namespace Tamrovel;

CBookCompiler::CBookCompiler() = default;
CBookCompiler::~CBookCompiler() = default;

void CBookCompiler::SetSchoolInfo(int province, const std::string& schoolName)
{
    m_nProvince = province;
    m_strSchoolName = schoolName;
    // The key is made from province and school, so a change drops it and TitleCipher builds a new
    // one on its next call.
    m_pTitleCipher.reset();
}

void CBookCompiler::SetTemplateName(const std::string& name)
{
    m_strTemplate = name;
}

unsigned CBookCompiler::CompileThreadProc(void* task)
{
    auto* self = static_cast<CBookCompiler*>(task);
    bool failed = false;
    try {
        self->DoWork();
    } catch (const CRunException& e) {
        self->m_strErrorText = e.what();
        failed = true;
    } catch (const std::exception& e) {
        self->m_strErrorText = e.what();
        failed = true;
    } catch (...) {
        // An exception of unknown type leaves no text to show.
        self->m_strErrorText.clear();
        failed = true;
    }
    // A run that stopped for a cancel is no completed run, even when DoWork returned normally;
    // nor is one that left sections out or unreadable.
    const bool done = !failed && !self->IsCancelled() && self->m_problems.Empty();
    if (!done) {
        try {
            // A failure while discarding does not change the outcome; its text is appended to the
            // messages.
            self->DiscardWork();
        } catch (const std::exception& e) {
            self->AddMessage(e.what());
        }
    }
    // What failed in the work folder is told as the target the teacher chose.
    self->m_strErrorText = self->m_work.NameAsTarget(self->m_strErrorText);
    self->SetDone(done);
    return 0;
}

int CBookCompiler::Compose(Win32::MFC::CThreadCallBackBasic* cb)
{
    Run(&CBookCompiler::CompileThreadProc, cb);
    return GetState();
}

bool CBookCompiler::OnFile(const std::filesystem::path& path)
{
    // A copy step that set no total shows no progress, but the walk still goes on.
    if (m_dwTotalBytes == 0)
        return true;
    // The size from the walk's listing is used when OnFileFound supplied it; otherwise the file is
    // measured, and a file whose size cannot be read adds nothing.
    if (m_pFoundFile) {
        m_dwDoneBytes += m_pFoundFile->size;
    } else {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec)
            m_dwDoneBytes += size;
    }
    // The window shows the latest report when it repaints; a file that does not move the bar
    // would only make a text for the channel to drop.
    const int percent = ProgressPercent(m_dwDoneBytes, m_dwTotalBytes);
    if (percent == m_nReportedPercent && m_dwTotalBytes == m_dwReportedTotal)
        return true;
    // Remembering the total too makes the first file of a new copy step report even when its
    // percentage equals the last one shown.
    m_nReportedPercent = percent;
    m_dwReportedTotal = m_dwTotalBytes;
    ShowProgress("正在处理文件 " + CompactPath(path.string(), 60, '/'), percent);
    return true;
}

bool CBookCompiler::OnFileFound(const std::filesystem::path& path, const File::FindData& data)
{
    // The entry is valid only during this call, so the pointer is cleared on return and on a throw
    // alike; a later direct OnFile call then measures the file itself.
    m_pFoundFile = &data;
    try {
        const bool copy = OnFile(path);
        m_pFoundFile = nullptr;
        return copy;
    } catch (...) {
        m_pFoundFile = nullptr;
        throw;
    }
}

void CBookCompiler::ShowProgress(const std::string& text, int position)
{
    ShowStatus(text, position);
}

// A removal's positions shown under one text of the compiler's.
class CBookCompiler::CRemovalReport : public IProgress {
public:
    CRemovalReport(CBookCompiler& compiler, const char* text) : m_compiler(compiler), m_text(text) {}
    // The removal's own text is dropped: every position shows under the fixed text given at
    // construction, such as DiscardText.
    void OnStatus(const std::string&, int position) override { m_compiler.ShowProgress(m_text, position); }

private:
    CBookCompiler& m_compiler;
    const char* m_text;
};

void CBookCompiler::DiscardWorkFolder()
{
    CRemovalReport report(*this, DiscardText);
    // Shows the text at 0 before the removal starts, but only when a work folder exists.
    if (!m_work.Folder().empty())
        report.OnStatus("", 0);
    m_work.Discard(&report);
}

void CBookCompiler::CommitWork(CComposingFolder::Keep keep)
{
    CRemovalReport report(*this, ReplacedText);
    m_work.Commit(keep, &report);
    // The final report of 100 closes the bar after the replaced content is removed.
    report.OnStatus("", 100);
}

void CBookCompiler::AddMessage(const std::string& text)
{
    // Empty texts add nothing; every message ends in CRLF, so the error text is a list of lines.
    if (text.empty())
        return;
    m_strErrorText += text;
    m_strErrorText += "\r\n";
}

CSiteTemplates CBookCompiler::GetTemplates() const
{
    // A folder set with SetTemplatesFolder wins over the application's templates for the course
    // variant.
    if (!m_strTemplatesFolder.empty())
        return CSiteTemplates(m_strTemplatesFolder);
    return CAppInfo::GetInstance().GetSiteTemplates(CAppInfo::Variant::Course);
}

const CTitleCipher& CBookCompiler::TitleCipher()
{
    if (!m_pTitleCipher) {
        // Without a compile parameter the key is made with course Id 0.
        const long courseId = m_pParam ? m_pParam->Project.GetCourseInfo().Id : 0;
        m_pTitleCipher = std::make_unique<CTitleCipher>(m_nProvince, m_strSchoolName, courseId);
    }
    return *m_pTitleCipher;
}

void CBookCompiler::ReportProblems(const ComposeProblems& problems)
{
    for (const auto& [id, title] : problems.UndecipheredTitles) {
        m_problems.UndecipheredTitles.emplace_back(id, title);
        AddMessage(FormatText("栏目（编号%d）的标题无法解密，页面上显示为“%s”。", id, title.c_str()));
    }
    for (const std::vector<int>& cycle : problems.Cycles) {
        m_problems.Cycles.push_back(cycle);
        std::string chain;
        for (const int id : cycle)
            chain += std::to_string(id) + " → ";
        chain += std::to_string(cycle.front());
        AddMessage("课程数据库的栏目结构有环：栏目 " + chain + "，这些栏目和它们的下级栏目没有合成。");
    }
    // The hint follows the title messages once, however many titles failed.
    if (!problems.UndecipheredTitles.empty())
        AddMessage("标题无法解密时，课程多半是在另一个学校、省份或课程编号的设置下建立的，也可能是数据库已损坏。");
}

void CBookCompiler::ReportLostSection(int id, const std::string& message)
{
    // A section that fails twice (its video step, then its page) is listed once.
    auto& lost = m_problems.LostSections;
    // Only the first message of a section goes into LostSections, while every message still goes
    // into the error text.
    if (std::none_of(lost.begin(), lost.end(), [id](const auto& entry) { return entry.first == id; }))
        lost.emplace_back(id, message);
    AddMessage(message);
}

bool CBookCompiler::AcceptSectionPath(const CourseTreeRow& row)
{
    // Links go to IsAllowedOutsideLink; every other type needs a stored path inside the course.
    if (row.Type == NodeContentLink) {
        if (IsAllowedOutsideLink(row.Path))
            return true;
        ReportLostSection(row.Id, "栏目【" + row.Title + "】的链接 " + row.Path + " 不是网页地址，已拒绝。");
        return false;
    }
    if (IsConfinedPath(row.Path))
        return true;
    ReportLostSection(row.Id, "栏目【" + row.Title + "】的路径 " + row.Path + " 不在课程文件夹之内，已拒绝。");
    return false;
}

bool CBookCompiler::IsConfinedPath(std::string_view stored)
{
    if (stored.empty())
        return false;
    // A first part holding ":" reads as a scheme in a link, not as a folder of the course.
    if (stored.substr(0, stored.find_first_of("/\\")).find(':') != std::string_view::npos)
        return false;
    try {
        // CheckRelativePath throws CRunException for a path it refuses, which turns into false
        // here.
        CheckRelativePath(stored);
        return true;
    } catch (const CRunException&) {
        return false;
    }
}

std::filesystem::path CBookCompiler::NodeResourceFolder() const
{
    return m_pParam ? CCourseFolder(m_pParam->BookProject).GetNodeResourceFolder() : std::filesystem::path();
}

bool CBookCompiler::AcceptSectionFiles(const CourseTreeRow& row)
{
    const bool holdsFiles = row.Type == NodeContentPage || row.Type == NodeContentFile || row.Type == NodeContentSite ||
                            row.Type == NodeContentVideo || row.Type == NodeContentCourseware;
    // A file-holding section whose stored path is set but not confined is passed here without any
    // look at its folders.
    if (!IsConfinedPath(row.Path) && holdsFiles && !row.PathIsNull)
        return true;
    const std::filesystem::path nodeResource = NodeResourceFolder();
    // A type without files, or a row with a null path, has no own file, yet its N<Id> folders are
    // still screened for links and oversized pages.
    if (!holdsFiles || row.PathIsNull) {
        LeaveOutSectionFiles(row, nodeResource, {});
        return true;
    }
    std::string relative = ResolveRelativePath(row.Path);
    // Backslashes become slashes so that FindListed can split off the section folder at the first
    // "/".
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // The listings, when there are any, answer for the entries on the way to the file in place of
    // the disk.
    if (const std::string why = CCourseFolder::RefuseSectionPath(nodeResource, row.Path, ListedWay(nodeResource));
        !why.empty()) {
        ReportLostSection(row.Id, "栏目【" + row.Title + "】的 " + why + "，内容没有合成。");
        return false;
    }
    if (row.Type == NodeContentPage) {
        // The page the copy takes is as large as its listing says.
        const std::optional<File::FindData> listed = FindListed(relative);
        // A regular file in the listing is judged by its listed size; a path the listing lacks or
        // shows as no regular file is measured by OversizedPage.
        const std::optional<uint64_t> bytes = listed && listed->isRegular
                                                  ? (listed->size > kMaxPageBytes ? std::optional<uint64_t>(listed->size)
                                                                                  : std::nullopt)
                                                  : OversizedPage(nodeResource / relative);
        if (bytes) {
            ReportLostSection(row.Id, "栏目【" + row.Title + "】没有合成：" +
                                          PageTooLargeText(nodeResource / relative, *bytes) + "。");
            // Recorded so that RemoveLeftOutFiles takes the page out of a copy that carries the
            // whole folder.
            m_leftOutFiles.emplace_back(relative);
            return false;
        }
    }
    // Passing the own file keeps a large file of a file section from being left out as an
    // oversized page.
    LeaveOutSectionFiles(row, nodeResource, nodeResource / relative);
    return true;
}

std::optional<File::FindData> CBookCompiler::FindListed(std::string_view relative) const
{
    const SectionListings* listings = ListedSectionFolders();
    // The part before the first "/" names the section folder: "N12/pages/a.htm" looks up listing
    // "N12" and then "pages/a.htm" in it; a path without "/" finds nothing.
    const size_t slash = relative.find('/');
    if (!listings || slash == std::string_view::npos)
        return std::nullopt;
    const auto listed = listings->find(relative.substr(0, slash));
    return listed == listings->end() ? std::nullopt : listed->second.Find(relative.substr(slash + 1));
}

Tamrovel::WayLook CBookCompiler::ListedWay(const std::filesystem::path& nodeResource) const
{
    const SectionListings* listings = ListedSectionFolders();
    // Without listings the WayLook is empty; the lambda keeps this and the listings pointer, so it
    // must not outlive the compiler or its listings.
    if (!listings)
        return {};
    return [this, listings, nodeResource](const std::filesystem::path& at) -> std::optional<WayEntry> {
        const std::string relative = at.lexically_relative(nodeResource).generic_string();
        // A listed section folder was listed as the folder it is, no link.
        if (listings->count(relative))
            return WayEntry::Folder;
        const std::optional<File::FindData> entry = FindListed(relative);
        if (!entry)
            return std::nullopt;
        return entry->isSymlink ? WayEntry::Link : entry->isDirectory ? WayEntry::Folder : WayEntry::Other;
    };
}

void CBookCompiler::LeaveOutSectionFiles(const CourseTreeRow& row, const std::filesystem::path& nodeResource,
                                         const std::filesystem::path& ownFile)
{
    namespace fs = std::filesystem;
    const SectionListings* listings = ListedSectionFolders();
    // Both spellings are screened: section 12 looks at "N12" and "n12".
    for (const char* prefix : {"N", "n"}) {
        const std::string name = prefix + std::to_string(row.Id);
        // What the copy takes is named from its listing (hidden entries are in none).
        const auto listed = listings ? listings->find(name) : SectionListings::const_iterator();
        // With listings, a folder they lack gives the copy nothing, so there is nothing to leave
        // out.
        if (listings && listed == listings->end())
            continue;
        const fs::path folder = nodeResource / name;
        // Without the copy's listings (the site's compose) the folder is listed here, as a copy would.
        std::optional<File::CListedFolder> own;
        if (!listings) {
            std::error_code ec;
            // A folder that is itself a link is never walked; the check of the stored path names it.
            if (!fs::is_directory(fs::symlink_status(folder, ec)))
                continue;
            try {
                own.emplace(folder);
            } catch (const File::CFileException&) {
                // A folder that cannot be listed is skipped without a message.
                continue;
            }
        }
        std::vector<std::pair<fs::path, std::string>> leftOut;
        (own ? *own : listed->second).VisitEntries([&](std::string_view relative, const File::FindData& data) {
            // Only symbolic links and regular files beyond kMaxPageBytes are looked at further.
            if (!data.isSymlink && !(data.isRegular && data.size > kMaxPageBytes))
                return;
            const fs::path path = folder / std::string(relative);
            // Every link is named; an oversized file is named only when it is a page or text file
            // and not the section's own file.
            if (data.isSymlink)
                leftOut.emplace_back(path, " " + path.string() + " 是符号链接");
            else if (path != ownFile && IsPageOrTextFile(path))
                leftOut.emplace_back(path, PageTooLargeText(path, data.size));
        });
        ReportLeftOut(row, nodeResource, leftOut);
    }
}

void CBookCompiler::ReportLeftOut(const CourseTreeRow& row, const std::filesystem::path& nodeResource,
                                  std::vector<std::pair<std::filesystem::path, std::string>>& leftOut)
{
    // Sorting the pairs orders them by path, so within one folder the messages come out in path
    // order.
    std::sort(leftOut.begin(), leftOut.end());
    for (const auto& [path, why] : leftOut) {
        // Stored relative to the section folders, such as "N12/big.htm", so that it can be joined
        // to a copy of them later.
        m_leftOutFiles.push_back(path.lexically_relative(nodeResource));
        const std::string message = "栏目【" + row.Title + "】的" + why + "，没有合成。";
        m_problems.LeftOutFiles.emplace_back(row.Id, message);
        AddMessage(message);
    }
}

void CBookCompiler::RemoveLeftOutFiles(const std::filesystem::path& sectionFolders) const
{
    for (const std::filesystem::path& file : m_leftOutFiles) {
        std::error_code ec;
        // The error_code form neither throws on a file already gone nor stops the remaining
        // removals.
        std::filesystem::remove(sectionFolders / file, ec);
    }
}

void CBookCompiler::ComposeVideoNode(const std::filesystem::path& projectFile)
{
    try {
        const std::filesystem::path folder = projectFile.parent_path();
        const std::string name = CIniFile(projectFile).GetIniValue("OutputStream", "FileName", "");
        // The stream name comes from a file of the course: it names a file in the recording folder.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
            throw CRunException("视频文件被损坏！");
        const std::filesystem::path stream = folder / (name + ".asf");
        // A name not yet used in the folder, so the rewrite never writes over an existing file.
        const std::filesystem::path temp = folder / File::MakeUniqueFileName("temp.asf", folder);

        CopyRecordingScript(folder, stream, temp);
        // The original is deleted only after the copy into temp succeeded, and the temp file then
        // takes its name.
        File::DeleteOneFile(stream, true);
        File::MoveOneFile(temp, stream, true);

        const std::filesystem::path player = GetTemplates().GetVideoFolder(m_strTemplate);
        // A template without a player folder copies nothing, and the video step still succeeds.
        if (File::IsFolder(player))
            File::CopyFolder(player, folder, true);
    } catch (...) {
        throw CRunException("视频文件被损坏！");
    }
}

void CBookCompiler::CopyRecordingScript(const std::filesystem::path& folder, const std::filesystem::path& stream,
                                        const std::filesystem::path& temp)
{
    std::vector<std::string> mainCommands, pointerCommands;
    CEncodedScriptReader::Read(folder, mainCommands, pointerCommands);
    CAsfScriptCopier copier;
    // A negative HRESULT is a failure; the partial temp file is removed before the copier's text
    // is thrown.
    if (copier.Run(stream, temp, mainCommands, pointerCommands) < 0) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw CRunException(copier.GetErrorText());
    }
}
