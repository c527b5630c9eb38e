#include "converters/ProjectUpgrade.h"

#include "coursestore/CourseDatabaseCheck.h"
#include "converters/LegacyFolder.h"
#include "converters/SectionConversion.h"
#include "converters/TextBookReader.h"

#include "coursestore/AppInfo.h"
#include "foundation/AtomicFile.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseProjectFile.h"
#include "foundation/Exception.h"
#include "foundation/FileHandle.h"
#include "foundation/FolderOps.h"
#include "foundation/PathUtil.h"
#include "foundation/PageText.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>

namespace fs = std::filesystem;
using Tamrovel::CRunException;

namespace {

CourseInfo ReadCourse(const fs::path& project)
{
    CCourseProjectFile file;
    file.SetFileName(project);
    // A 2.5 project has no course Id, so the reader's validity is not asked; the names are read.
    file.Read();
    return file.GetCourseInfo();
}

std::string Quoted(const TextBookRow& row)
{
    return "栏目“" + row.Name + "”（编号 " + std::to_string(row.FileId) + "）";
}

}  // namespace

CProjectUpgrade::CProjectUpgrade(fs::path programFolder, Tamrovel::IProgress* progress, TextBookLoader loader)
    : m_programFolder(std::move(programFolder)),
      m_progress(progress),
      m_loader(loader ? std::move(loader) : TextBookLoader(ReadTextBook))
{
}

CProjectUpgrade::~CProjectUpgrade() = default;

fs::path CProjectUpgrade::OldDatabasePath(const fs::path& oldProjectFolder)
{
    return oldProjectFolder / "Data" / "DataBase" / "Ridgeroom_Book.mdb";
}

fs::path CProjectUpgrade::NewDatabasePath(const fs::path& target)
{
    return target / "Data" / "DataBase" / "KTCourse.mdb";
}

int CProjectUpgrade::GetNewId(int oldId) const
{
    const auto it = m_mapIds.find(oldId);
    return it == m_mapIds.end() ? 0 : it->second;
}

void CProjectUpgrade::UpgradeProject(const fs::path& oldProject, const fs::path& target)
{
    if (oldProject.empty() || !Tamrovel::File::IsFile(oldProject))
        throw CRunException("请您重新选择工程！");
    if (target.empty())
        throw CRunException("请您重新选择目标文件夹！");
    if (std::error_code error; fs::exists(fs::symlink_status(target, error)))
        throw CRunException(ExistingTargetText(target));
    m_oldFolder = fs::absolute(oldProject).parent_path();
    const fs::path finalTarget = fs::absolute(target);
    m_skipped.clear();

    // The course is made in a scratch folder beside the target and takes the target's name only
    // when whole: a killed or failed run leaves no target, and the next start clears its scratch.
    Tamrovel::File::CreateFolderPath(finalTarget.parent_path());
    Tamrovel::File::CTemporaryFolder work = MakeNotedScratch(ScratchListFolder(m_programFolder), finalTarget);
    m_target = work.Path();
    // What failed or was skipped in the scratch folder is told as the target the teacher chose.
    try {
        Convert(oldProject);
        if (std::error_code error; fs::exists(fs::symlink_status(finalTarget, error)))
            throw CRunException(ExistingTargetText(finalTarget));
        Tamrovel::File::MoveFolder(work.Path(), finalTarget, false);
    } catch (Tamrovel::CException& failed) {
        // Closed before its folder goes.
        m_database.reset();
        failed.NameStageAsPlace(work.Path().native(), finalTarget.native());
        throw;
    } catch (...) {
        m_database.reset();
        throw;
    }
    for (std::string& skipped : m_skipped)
        skipped = Tamrovel::NameStageAsPlace(skipped, work.Path().native(), finalTarget.native());
    m_target = finalTarget;
}

namespace {

// The folders of the list, one a line, each escaped to stay on its line.
std::vector<fs::path> ReadScratchFolders(const fs::path& list)
{
    std::vector<fs::path> folders;
    const std::string text = Tamrovel::File::ReadWholeFile(list);
    for (size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (const auto folder = Tamrovel::DecodeUrlStrict(std::string_view(text).substr(start, end - start));
            folder && !folder->empty())
            folders.emplace_back(*folder);
    return folders;
}

void WriteScratchFolders(const fs::path& list, const std::vector<fs::path>& folders)
{
    std::string text;
    for (const fs::path& folder : folders)
        text += Tamrovel::EscapeUrlCharacters(folder.string(), "%\r\n") + "\n";
    Tamrovel::File::WriteWholeFile(list, text);
}

// Whether a temporary of ours (a running upgrade's scratch among them) is still in the folder.
bool HoldsTemporaries(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (Tamrovel::File::TempFileWriter(it->path().filename().string()))
            return true;
    return false;
}

// How long an upgrade waits for another copy's change of the list.
constexpr std::chrono::seconds kListLockLimit{10};

// The lock on the list's folder that every change of the list holds. The folder itself, named
// so that a folder reached through a link is locked as well.
fs::path ListLock(const fs::path& listFolder)
{
    return listFolder / ".";
}

}  // namespace

fs::path CProjectUpgrade::ScratchListFolder(const fs::path& programFolder)
{
    return CAppInfo(programFolder / "LegacyMigrator").GetUserFolders().Cache;
}

Tamrovel::File::CTemporaryFolder CProjectUpgrade::MakeNotedScratch(const fs::path& listFolder, const fs::path& target)
{
    // What killed runs left beside the target goes first, outside the lock: a large scratch takes
    // its time (the scratch's making looks again, and then finds nothing).
    Tamrovel::File::RemoveOrphanedTempFiles(target.parent_path(), false);
    // A start's clean-up drops a listed folder only while it holds the lock and finds no scratch
    // there: the folder is noted and the scratch made in one hold, so no clean-up sees the note
    // without the scratch. Another upgrade holds the lock as briefly; one that holds it beyond the
    // limit (stopped) is not written over: this scratch then goes unnoted, and a kill leaves it to
    // the next upgrade into the same target.
    std::error_code error;
    if (!listFolder.empty())
        fs::create_directories(listFolder, error);
    const Tamrovel::File::CFileHandle lock(
        listFolder.empty() ? -1 : Tamrovel::File::LockPathWithin(ListLock(listFolder), kListLockLimit));
    if (lock.IsOpen())
        NoteScratchFolder(listFolder, target.parent_path());
    return Tamrovel::File::CTemporaryFolder(target);
}

void CProjectUpgrade::NoteScratchFolder(const fs::path& listFolder, const fs::path& folder)
{
    const fs::path list = listFolder / ScratchFolderList;
    std::vector<fs::path> folders = ReadScratchFolders(list);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end())
        return;
    folders.push_back(folder);
    try {
        WriteScratchFolders(list, folders);
    } catch (const std::exception&) {
        // A list that cannot be written only leaves a killed run's scratch to the next upgrade
        // into the same folder.
    }
}

size_t CProjectUpgrade::RemoveKilledScratches(const fs::path& listFolder)
{
    if (listFolder.empty())
        return 0;
    const fs::path list = listFolder / ScratchFolderList;
    const std::vector<fs::path> looked = ReadScratchFolders(list);
    size_t removed = 0;
    for (const fs::path& folder : looked)
        removed += Tamrovel::File::RemoveOrphanedTempFiles(folder, false);
    // Without waiting: while an upgrade notes its folder the list stays as it is, for the next start.
    const Tamrovel::File::CFileHandle lock(Tamrovel::File::TryLockPath(ListLock(listFolder)));
    if (!lock.IsOpen())
        return removed;
    // The list as it stands now: folders noted since it was read stay unlooked at.
    std::vector<fs::path> kept;
    for (const fs::path& folder : ReadScratchFolders(list))
        if (std::find(looked.begin(), looked.end(), folder) == looked.end() || HoldsTemporaries(folder))
            kept.push_back(folder);
    try {
        if (kept.empty())
            fs::remove(list);
        else
            WriteScratchFolders(list, kept);
    } catch (const std::exception&) {
    }
    return removed;
}

std::string CProjectUpgrade::ExistingTargetText(const fs::path& target)
{
    return "目标文件夹 " + target.string() + " 已经存在，请您重新选择目标文件夹！";
}

void CProjectUpgrade::Convert(const fs::path& oldProject)
{
    const fs::path newProject = m_target / oldProject.filename();
    Tamrovel::File::CopyOneFile(oldProject, newProject, true);
    CopyFolderContent(m_programFolder / "SysData" / "Data", m_target / "Data");

    const fs::path oldDatabase = OldDatabasePath(m_oldFolder);
    try {
        if (!Tamrovel::File::IsFile(oldDatabase))
            throw CRunException("");
        m_rows = m_loader(oldDatabase);
    } catch (const std::exception&) {
        throw CRunException("打开源数据库失败！");
    }
    m_children.clear();
    for (const TextBookRow& row : m_rows)
        m_children[row.FolderId].push_back(&row);
    for (auto& [parent, children] : m_children)
        std::stable_sort(children.begin(), children.end(),
                         [](const TextBookRow* a, const TextBookRow* b) { return a->Order < b->Order; });

    // The title key is the one the authoring program makes from the copied project file and the
    // installation's settings.
    const CAppInfo settings(m_programFolder / "LegacyMigrator");
    const fs::path newDatabase = NewDatabasePath(m_target);
    try {
        m_database = std::make_unique<CBookDatabase>(newDatabase, settings.GetProvince(), settings.GetSchoolName(),
                                                     ReadCourse(newProject).Id);
    } catch (const std::exception& e) {
        throw CRunException("打开目标数据库失败！\n" + std::string(e.what()));
    }
    if (!m_database->Open())
        throw CRunException(DescribeDatabaseFailure(newDatabase, "打开目标数据库失败！", m_database->GetLastError()));

    CopyCourseTitle(oldProject);
    m_nNodeCount = CountOldNodes();
    m_nDone = 0;
    m_mapIds.clear();
    m_converted = {CBookDatabase::SchoolRowId, CBookDatabase::CourseRowId, CBookDatabase::TeacherRowId};
    {
        CBookDatabase::CBatch batch(*m_database);
        ConvertFolder(CBookDatabase::RootId, CBookDatabase::RootId);
        ConvertLinkNodes();
        ReportUnconverted();
        if (!batch.Commit())
            throw CRunException("无法写入课程数据库 " + newDatabase.string() + " ：" + m_database->GetLastError());
    }
    m_database->Close();
    m_database.reset();
}

void CProjectUpgrade::CopyCourseTitle(const fs::path& oldProject)
{
    std::string school;
    for (const TextBookRow& row : m_rows)
        if (row.FileId == CBookDatabase::SchoolRowId) {
            school = row.Name;
            break;
        }
    const CourseInfo course = ReadCourse(oldProject);
    if (!m_database->SetFixedTitles(school, course.Name, course.TeacherName))
        m_skipped.push_back("课程名称未能写入：" + m_database->GetLastError());
}

int CProjectUpgrade::CountOldNodes() const
{
    return static_cast<int>(m_rows.size());
}

void CProjectUpgrade::ConvertFolder(int oldParentId, int newParentId)
{
    const auto it = m_children.find(oldParentId);
    if (it == m_children.end())
        return;
    for (const TextBookRow* row : it->second) {
        // A table whose rows name each other as parents would otherwise be walked forever.
        if (!m_converted.insert(row->FileId).second) {
            Skip(*row, "在栏目表中重复出现，没有再次转换。");
            continue;
        }
        std::string error;
        const int newId = AddBookNode(newParentId, row->Name, error);
        if (newId <= 0) {
            Skip(*row, "未能加入课程，它和它的下级栏目没有转换：" + error);
            m_skippedIds.insert(row->FileId);
            continue;
        }
        m_mapIds[row->FileId] = newId;
        if (row->ContentType != LegacyConvert::LinkKind)
            ConvertNode(*row, newId);
        ConvertFolder(row->FileId, newId);
    }
}

void CProjectUpgrade::ReportUnconverted()
{
    std::map<int, int> parents;
    for (const TextBookRow& row : m_rows)
        parents.emplace(row.FileId, row.FolderId);
    for (const TextBookRow& row : m_rows) {
        if (m_converted.count(row.FileId))
            continue;
        // Up the parents to a row that was left out, or to one that was converted or is missing.
        bool belowSkipped = false;
        std::set<int> passed;
        for (int at = row.FolderId; passed.insert(at).second;) {
            if (m_skippedIds.count(at)) {
                belowSkipped = true;
                break;
            }
            const auto parent = parents.find(at);
            if (m_converted.count(at) || parent == parents.end())
                break;
            at = parent->second;
        }
        Skip(row, belowSkipped ? "的上级栏目没有转换，它也没有转换。"
                               : "不在课程的栏目树中（上级栏目编号 " + std::to_string(row.FolderId) + "），没有转换。");
    }
}

void CProjectUpgrade::ConvertLinkNodes()
{
    std::vector<const TextBookRow*> links;
    for (const TextBookRow& row : m_rows)
        if (row.ContentType == LegacyConvert::LinkKind)
            links.push_back(&row);
    std::stable_sort(links.begin(), links.end(),
                     [](const TextBookRow* a, const TextBookRow* b) { return a->Order < b->Order; });
    for (const TextBookRow* row : links) {
        // A link outside the section tree, or one whose section was skipped, has no row to fill.
        const int newId = GetNewId(row->FileId);
        if (newId > 0)
            ConvertNode(*row, newId);
    }
}

int CProjectUpgrade::AddBookNode(int parentId, const std::string& title, std::string& error)
{
    const int id = m_database->AddNode(parentId, title);
    if (id < 0)
        error = m_database->GetLastError();
    return id;
}

void CProjectUpgrade::ConvertNode(const TextBookRow& row, int newId)
{
    const int oldId = row.FileId;
    const int kind = row.ContentType;
    const fs::path uploadFolder = m_oldFolder / "Data" / "Courseware" / "Upload_Book";
    const std::string oldName = "N" + std::to_string(oldId);
    fs::path oldFolder = Tamrovel::FindPathIgnoringCase(uploadFolder, oldName);
    if (oldFolder.empty())
        oldFolder = uploadFolder / oldName;
    const fs::path sectionFolder = m_target / "Data" / "Courseware" / "NodeResource" / ("N" + std::to_string(newId));
    int64_t bytes = 0;
    if (std::filesystem::is_symlink(oldFolder)) {
        // A linked folder could bring any of the user's files into the course.
        Skip(row, "的文件夹 " + oldFolder.string() + " 是符号链接，文件没有拷贝。");
        Tamrovel::File::CreateFolderPath(sectionFolder);
    } else {
        std::vector<fs::path> links;
        bytes = CopyFolderContent(oldFolder, kind == LegacyConvert::PageKind ? sectionFolder / "res" : sectionFolder,
                                  &links);
        for (const fs::path& link : links)
            Skip(row, "的文件 " + link.string() + " 是符号链接，没有拷贝。");
    }

    std::string path;
    int openType = 0;
    int type = LegacyConvert::ConvertContentType(kind);
    if (kind == LegacyConvert::PageKind) {
        try {
            // Lines end in CR LF, never CR CR LF. The new course is output a new run makes again,
            // so the page is not flushed to the disk one by one.
            const std::string page = Tamrovel::File::ToWindowsLineEnds(Tamrovel::File::FromWindowsLineEnds(
                Tamrovel::PageBytesFromUtf8(LegacyConvert::RewritePageLinks(row.Content, oldId))));
            Tamrovel::File::CreateFolderPath(sectionFolder);
            Tamrovel::File::WriteWholeFile(sectionFolder / "Content.htm", page, Tamrovel::File::CAtomicFile::Flush::No);
            bytes += static_cast<int64_t>(page.size());
            path = "N" + std::to_string(newId) + "\\Content.htm";
        } catch (const std::exception& e) {
            Skip(row, "的网页未能写入：" + std::string(e.what()));
            type = -1;
        }
    } else if (kind >= 1 && kind <= LegacyConvert::LinkKind) {
        const LegacyConvert::ConvertedPath converted = LegacyConvert::ConvertSavePath(
            kind, row.SavePath, [this](int id) { return GetNewId(id); });
        if (converted.Refusal.empty()) {
            path = converted.Path;
            openType = converted.OpenType;
        } else {
            Skip(row, "的路径没有保存，栏目没有内容：" + converted.Refusal);
            type = -1;
        }
    }
    if (!m_database->SetNodeContent(newId, type, path, openType, "", "", static_cast<double>(bytes)))
        Skip(row, "的内容未能写入课程数据库：" + m_database->GetLastError());

    ++m_nDone;
    if (m_progress && m_nNodeCount > 0)
        m_progress->OnStatus("", Tamrovel::ProgressPercent(m_nDone, m_nNodeCount));
}

void CProjectUpgrade::Skip(const TextBookRow& row, const std::string& why)
{
    m_skipped.push_back(Quoted(row) + why);
}
