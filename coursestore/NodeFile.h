#pragma once
// One section of the open course: its Book row and its content folder N<Id> below the course's
// NodeResource folder. Content is made in one of nine ways (NodeCreateType); a creation that
// fails leaves the section's old content and row as they were. Paths in Book.Path keep the
// stored "\" form; the getters give native paths.

#include "coursestore/NodeContentType.h"
#include "coursestore/NodeFileParam.h"
#include "coursestore/ViewKind.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CBookDatabase;
class ICourseContext;
class CNodeFile;
class CRecordingFolder;

namespace Tamrovel {
class CFolderWatch;
namespace Win32::MFC {
class CThreadCallBackBasic;
}
}  // namespace Tamrovel

// An owning list of section objects.
using CNodeFileList = std::vector<std::unique_ptr<CNodeFile>>;

class CNodeFile {
public:
    // A handle on the row Id of the course; title and type are the values read with the row.
    CNodeFile(ICourseContext& course, int id, std::string title, int type);
    CNodeFile(CNodeFile&& other) noexcept;
    CNodeFile& operator=(CNodeFile&&) = delete;
    // Stops the section's folder watch.
    ~CNodeFile();

    int GetId() const { return m_nId; }
    const std::string& GetTitle() const { return m_strTitle; }
    int GetType() const { return m_nType; }
    ICourseContext& GetCourse() const { return *m_pCourse; }
    CBookDatabase& GetDatabase() const;

    // Book.Path as stored.
    std::string GetPath() const;
    // The content's native path below the NodeResource folder; Book.Path as it stands when the
    // section has no content or the path is an address ("://").
    std::string GetContentPath() const;
    ViewKind GetViewKind() const;
    // Why the section's content is neither shown nor edited nor written (CCourseFolder::
    // RefuseSectionPath of Book.Path); empty for a section without content or with an address.
    std::string ContentRefusal() const;
    // NodeResource/N<Id>.
    std::filesystem::path GetFolder() const;

    bool FindChild(std::string_view title) const;
    // The child section of exactly that title (Id -1 when there is none); throws CRunException
    // when the database cannot be read.
    CNodeFile FindChildByTitle(std::string_view title) const;
    // Adds a section as the last child, with its folder, which is emptied when an earlier row of
    // the same Id left it behind; throws CRunException when the row or the folder cannot be made
    // (the row is then not left behind).
    CNodeFile AddChild(std::string_view title);
    // Appends one object per child row in Index order; false when the rows cannot be read.
    bool GetChildren(CNodeFileList& children) const;
    // Deletes the section with every section below it: the rows in one transaction, then their
    // folders (COperationJournal settles a kill in between). False, with everything kept, when
    // the rows cannot be deleted.
    bool Delete();
    // Stores "no content" and empties the folder, as one step a kill cannot split.
    bool ClearContent();

    // Makes the content; failures are CRunExceptions with the text to show. Folder trees go to
    // ImportFolder with the given callback (null: the import runs without a status box). A video
    // is recorded in a recording folder of its own (CRecordingFolder) and becomes the content
    // once its recorder ended with a recording; a recorder that ended without one leaves nothing
    // (CNothingRecordedException when the teacher closed it: no failure).
    void CreateContent(const NodeFileParam& param, Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack = nullptr);

    // What the recorders of killed runs left, settled at the course's opening (after the journal):
    // a finished recording becomes its section's content when the section's content is still the
    // one it had when the recording began; otherwise, and for a recording cut short, it is kept in
    // CRecordingFolder::KeepFolderOf and listed here for the teacher. A recording whose recorder
    // still runs is left alone; a recorder that ended without a recording leaves nothing.
    struct KeptRecording {
        std::filesystem::path folder;
        std::string sectionTitle;  // "" when the section is gone
        bool finished = false;     // false: cut short, only the raw stream is there
    };
    static std::vector<KeptRecording> SettleRecordings(ICourseContext& course);
    // A page made from a page template of the template; Type 0. Used for a new course's sections.
    bool CreatePage(std::string_view templateName, std::string_view pageName);
    // Writes Content.htm and stores the size; true when saved. A page that cannot be written
    // throws its failure (CNoSpaceException when the disk has no room), the old page staying; a
    // size that cannot be stored brings the old page back and throws as ThrowDatabaseFailure
    // does. Where the old page cannot come back, the new one stays saved (true).
    bool SavePage(std::string_view text);
    // Stores the folder's size in bytes in Book.Size (-1 when it cannot be measured).
    bool UpdateSize();
    // The same for any section of the course, on the owner's thread (after PostNodeFolderChanged).
    static bool UpdateNodeSize(ICourseContext& course, int nodeId);

    // Copies the folder's content into target; CRunException "拷贝资源文件失败！" on failure.
    // Links are not copied: each, and the folder itself when it is one, goes into leftOutLinks.
    void CopyFolderTo(const std::filesystem::path& target,
                      std::vector<std::filesystem::path>* leftOutLinks = nullptr) const;
    // Takes over exported content: the resource folder's files copied over the section's own
    // (files of the same name replaced, the others kept), and Type, Path (its first component made
    // this section's folder) and OpenType. With a stage the merged folder is built there, to take
    // the place of the section's folder once the import commits (COperationJournal). False when the
    // resource folder is no folder (a link included) or the store fails; the copy's exception
    // (CNoSpaceException when the disk is full) when a file cannot be copied. A staged folder then
    // stays as it was. The symbolic links of the resource folder, which are never copied, are added
    // to leftOutLinks when given.
    bool ImportExportedContent(const std::filesystem::path& resourceFolder, int type, std::string_view path,
                               int openType, const std::filesystem::path& stage = {},
                               std::vector<std::filesystem::path>* leftOutLinks = nullptr);
    // Child sections from a folder tree; true also for an empty or missing folder and after a
    // cancel. False when entries had to be left out (the import goes on without them and names
    // them to the user at its end) or an error ended it.
    bool ImportFolder(const std::filesystem::path& folder, std::string_view filter, int openType,
                      Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack = nullptr);
    // Opens the content file in its own program and watches the folder, so that Book.Size follows
    // what that program writes. One watch per object. CRunException with ContentRefusal's reason
    // for a file out of the course or through a link.
    void EditWithOutsideProgram();
    bool IsWatching() const;

private:
    struct NewContent;
    struct CopiedFile;
    class CContentStage;

public:
    // An outside file made a section's content (CreateContent with CreateOutsideFile) in two
    // steps: made on the section's thread (the folder the content grows in), Copy on any thread
    // (files only, never the database or the section object), then Store on the section's thread,
    // which writes the row or throws the CRunException CreateContent would. Dropped unstored, it
    // leaves the section's folder as it was. For the files CreateContent copies as they are
    // (IsPlainFile); Office files and web pages may ask the user or be converted.
    class CFileCopy {
    public:
        CFileCopy(CNodeFile& section, const NodeFileParam& param);
        ~CFileCopy();
        CFileCopy(const CFileCopy&) = delete;
        CFileCopy& operator=(const CFileCopy&) = delete;

        static bool IsPlainFile(const std::filesystem::path& source);
        void Copy();
        void Store();

    private:
        CNodeFile& m_section;
        std::filesystem::path m_source;
        std::string m_strComment;
        int m_nOpenType;
        std::unique_ptr<CContentStage> m_stage;
        std::string m_strName;
        std::int64_t m_nSize = -1;
        std::string m_strFailure;
    };

    // A new child section holding a copy of an outside file (CFileCopy::IsPlainFile), made in two
    // steps so that an import can make folders and copies on other threads while it writes the
    // rows on its own. The Id is chosen ahead inside the batch that adds the row
    // (CBookDatabase::GetNextNodeId). Make, on any thread, makes the folder N<Id> and copies the
    // file into it (files only, never the database); Store, on the database's thread, adds the
    // row with its content in one write. Dropped unstored, it leaves no folder behind.
    class CNewFileSection {
    public:
        CNewFileSection(const CNodeFile& parent, int id, std::string title, const NodeFileParam& param);
        ~CNewFileSection();
        CNewFileSection(const CNewFileSection&) = delete;
        CNewFileSection& operator=(const CNewFileSection&) = delete;

        void Make();
        // False when the row cannot be added (the database's GetLastError says why); the
        // CRunException CreateContent would give when the folder or the copy could not be made.
        bool Store();
        // True once Make made the folder and the copy: Store can then fail only for the row.
        bool IsMade() const { return m_bFolderMade && m_strFailure.empty(); }
        // Store of made sections of one parent, in order, up to the first whose row cannot be
        // added (the database's GetLastError says why); how many were stored.
        static size_t StoreAll(const std::vector<CNewFileSection*>& sections);

    private:
        CBookDatabase& m_database;
        int m_nParentId;
        int m_nId;
        std::string m_strTitle;
        std::filesystem::path m_folder;
        std::filesystem::path m_source;
        std::string m_strComment;
        int m_nOpenType;
        bool m_bFolderMade = false;
        bool m_bStored = false;
        bool m_bNoSpace = false;
        std::string m_strName;
        std::int64_t m_nSize = -1;
        std::string m_strFailure;
    };

private:
    // The folder of section id's content, N<id> in the course's resource folder.
    static std::filesystem::path FolderOf(const ICourseContext& course, int id);
    static std::string StoredPathOf(int id, const std::string& relative);
    std::string StoredPath(const std::string& relative) const;
    NewContent MakeBlankPage(const std::filesystem::path& stage);
    bool CopyTemplatePage(std::string_view templateName, std::string_view pageName,
                          const std::filesystem::path& folder) const;
    bool MakeEmptyFolder();
    // Makes the folder empty, emptying what a rolled-back row of the same Id left there.
    static bool MakeEmptyFolderAt(const std::filesystem::path& folder);
    NewContent ImportFile(const std::filesystem::path& stage, const NodeFileParam& param,
                          Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack);
    bool ShouldConvertOfficeFile(const std::filesystem::path& source);
    // Tells the teacher that a file named as an Office document holds none, and is taken as any
    // other file.
    void TellNotOffice(const std::filesystem::path& source, const std::string& why);
    // The Office file as a web page under a free name in the stage; the page's name. A failure is
    // a CRunException of words, the file and the reason; a cancel "用户取消了操作！".
    std::string ConvertOfficeFile(const std::filesystem::path& stage, const std::filesystem::path& source,
                                  const char* words, Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack);
    CopiedFile ImportOfficeFile(const std::filesystem::path& stage, const std::filesystem::path& source,
                                Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack);
    CopiedFile ImportPageWithFolder(const std::filesystem::path& stage, const std::filesystem::path& source,
                                    const std::filesystem::path& companion);
    // The file copied into the folder, which starts empty, for CFileCopy and CNewFileSection.
    static CopiedFile CopyPlainFile(const std::filesystem::path& folder, const std::filesystem::path& source);
    static CopiedFile CopyUnderFreeName(const std::filesystem::path& stage, const std::filesystem::path& source,
                                        const char* failure);
    NewContent MakeOfficeDocument(const std::filesystem::path& stage, int kind, bool webPage,
                                  Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack);
    NewContent ImportSite(const std::filesystem::path& stage, const std::filesystem::path& site,
                          const std::filesystem::path& homePage);
    NewContent ImportAuthorCourseware(const std::filesystem::path& stage, const std::filesystem::path& folder);
    void RecordVideo(int openType);
    // The recording's video folder becomes the content, through a stage as other new content.
    void TakeRecording(const CRecordingFolder& recording, int openType);
    NewContent SetSiteLink(std::string_view link);
    // The new content of a creation in the stage (CreateContent's kinds that are made there).
    NewContent MakeContent(CContentStage& stage, const NodeFileParam& param,
                           Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack);
    void StoreContent(CContentStage& stage, const NewContent& content, int openType);

    ICourseContext* m_pCourse;
    int m_nId;
    std::string m_strTitle;
    int m_nType;
    std::unique_ptr<Tamrovel::CFolderWatch> m_pWatch;
};
