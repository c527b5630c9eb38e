#pragma once
// The upgrade of a 2.5-layout course project into a new course folder: the driver, the passes
// over the 2.5 section table and the conversion of one section. Runs without windows; the
// dialog gives it a progress view and shows what it reports.
//
// Sections that cannot be converted whole are skipped or left without content, and each such
// case is named in GetSkipped; the upgrade goes on with the rest.

#include "converters/TextBookRow.h"

#include "foundation/AtomicFile.h"
#include "foundation/Progress.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CBookDatabase;

class CProjectUpgrade {
public:
    // Reads the 2.5 course database's TextBook table; throws when it cannot.
    using TextBookLoader = std::function<std::vector<TextBookRow>(const std::filesystem::path&)>;

    // programFolder holds SysData/Data (the empty course) and AppInfo.ini (the title key's settings).
    // progress gets the percentage of converted sections as its position.
    explicit CProjectUpgrade(std::filesystem::path programFolder, Tamrovel::IProgress* progress = nullptr,
                             TextBookLoader loader = nullptr);
    ~CProjectUpgrade();

    // Converts the project into the target folder, which must not exist. Throws
    // Tamrovel::CRunException with the text to show when the upgrade cannot start or ends early;
    // the target then does not exist, and a killed run leaves none either.
    void UpgradeProject(const std::filesystem::path& oldProject, const std::filesystem::path& target);
    // The refusal of a target that exists.
    static std::string ExistingTargetText(const std::filesystem::path& target);
    // Removes the scratch folders killed upgrades left, beside whatever targets they were given:
    // each upgrade notes the folder it makes its scratch in (in ScratchFolderList of the list
    // folder, ScratchListFolder) before it begins. Scratches of upgrades still running stay, and so
    // does their folder in the list, whichever copies of the program run at once. Never throws;
    // how many were removed.
    static size_t RemoveKilledScratches(const std::filesystem::path& listFolder);
    static constexpr const char* ScratchFolderList = "UpgradeScratchFolders.txt";
    // Where the list of the user running the programs of programFolder is kept: the user's cache
    // folder (CAppInfo), for the program folder may not be written.
    static std::filesystem::path ScratchListFolder(const std::filesystem::path& programFolder);

    // What was skipped or left without content, one line each; empty after a whole upgrade.
    const std::vector<std::string>& GetSkipped() const { return m_skipped; }
    int GetNodeCount() const { return m_nNodeCount; }
    int GetDone() const { return m_nDone; }
    // The new Book Id of a converted 2.5 section; 0 for one that was not converted.
    int GetNewId(int oldId) const;

    // The 2.5 database and the new course database, relative to their projects' folders.
    static std::filesystem::path OldDatabasePath(const std::filesystem::path& oldProjectFolder);
    static std::filesystem::path NewDatabasePath(const std::filesystem::path& target);

private:
    // The scratch folder of an upgrade into target, made once its folder is in the list.
    static Tamrovel::File::CTemporaryFolder MakeNotedScratch(const std::filesystem::path& listFolder,
                                                             const std::filesystem::path& target);
    static void NoteScratchFolder(const std::filesystem::path& listFolder, const std::filesystem::path& folder);
    // The upgrade into m_target, the scratch folder.
    void Convert(const std::filesystem::path& oldProject);
    void CopyCourseTitle(const std::filesystem::path& oldProject);
    int CountOldNodes() const;
    void ConvertFolder(int oldParentId, int newParentId);
    void ConvertLinkNodes();
    int AddBookNode(int parentId, const std::string& title, std::string& error);
    void ConvertNode(const TextBookRow& row, int newId);
    void Skip(const TextBookRow& row, const std::string& why);
    // Names every row the walk never reached: below a section left out, or outside the tree.
    void ReportUnconverted();

    std::filesystem::path m_programFolder;
    Tamrovel::IProgress* m_progress;
    TextBookLoader m_loader;

    std::filesystem::path m_oldFolder;
    std::filesystem::path m_target;
    std::vector<TextBookRow> m_rows;
    std::map<int, std::vector<const TextBookRow*>> m_children;  // by File_FolderId, in File_Order
    std::unique_ptr<CBookDatabase> m_database;
    int m_nNodeCount = 0;
    int m_nDone = 0;
    std::map<int, int> m_mapIds;
    std::set<int> m_converted;
    // Rows left out with everything below them.
    std::set<int> m_skippedIds;
    std::vector<std::string> m_skipped;
};
