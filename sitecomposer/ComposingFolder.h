#pragma once
// Where a composition is made: a hidden folder beside its target, ".<target>.composing", that
// takes the target's place only once the composition is whole. A cancelled or failed run leaves
// the target as it was; so does a killed one, whose work folder the next run removes.

#include "foundation/Progress.h"

#include <filesystem>
#include <string>
#include <string_view>

class CComposingFolder {
public:
    // What of the target's earlier content the new content keeps.
    enum class Keep {
        // The target's own entries the new content lacks (files the user put beside a site);
        // the folders the composition makes are made anew.
        TopLevel,
        // Every file of the earlier content the new content lacks, at any depth.
        Everything,
        // Every file of the earlier content the new content lacks, at any depth, but the pages
        // and section folders of an earlier course site (SitePageMade): what an earlier site had
        // and this one has not is stale, what anyone else put there stays.
        OthersFiles,
        // Every file of the earlier content the new content lacks, at any depth, but no link in
        // the package's folders (Data/); where an earlier composition made the target, no link at
        // all and nothing of the template folder it writes whole (Data/Courseware/Book/KTSkin/).
        PackageFiles,
    };

    // The mark an application website's composition leaves in its target (hidden, so that the
    // mirror of the template neither copies nor deletes it).
    static constexpr const char* ApplicationSiteMark = ".applysite";

    // The work folder of a target.
    static std::filesystem::path FolderFor(const std::filesystem::path& target);
    // Whether the folder holds what only a composition of this suite writes there: a course site's
    // page of its top section, a package's node list, an application website's mark.
    static bool HoldsComposition(const std::filesystem::path& folder);
    // Whether the folder holds entries that no composition of this suite made: it holds something
    // and HoldsComposition is false. A composition asks before it writes there, and keeps every
    // file of those it does not itself write.
    static bool HoldsOthersFiles(const std::filesystem::path& folder);
    // Why an application website cannot be composed into the folder ("": it can): it holds
    // entries and no application website made them. That composition mirrors its template into
    // the folder, which removes every file the template lacks, so no question can keep them.
    static std::string ApplicationSiteRefusal(const std::filesystem::path& folder);
    // Whether the path below a target ("/" between components) is what only a course site writes
    // there: a section's pages (Content/ViewContent<Id>.htm, Content/LoadNode<Id>.htm), its folder
    // (Content/N<Id>) and the working copy of the database.
    static bool IsSitePageMade(std::string_view relative);

    // Refuses a target that is no folder; removes a work folder a killed run left; makes the
    // work folder with the missing folders above it.
    void Prepare(const std::filesystem::path& target);
    // The work folder; empty before Prepare and after Commit or Discard.
    const std::filesystem::path& Folder() const { return m_folder; }
    // The work, with what is kept of the earlier content linked (or copied) into it, takes the
    // target's place in one step where the file system allows it. Throws when it cannot: the
    // target then stays as it was. Else IsCommitted is true, and the earlier content is removed,
    // which for a large site takes as long as the disk needs: progress (when given) gets the share
    // of its files removed so far as positions, without a text.
    void Commit(Keep keep, Tamrovel::IProgress* progress = nullptr);
    bool IsCommitted() const { return m_bCommitted; }
    // Removes the work folder, and the folders Prepare made for the target that stayed empty. A
    // removal of many files takes as long as the disk needs: progress (when given) gets the share
    // of the work folder's files removed so far as positions, without a text.
    void Discard(Tamrovel::IProgress* progress = nullptr) noexcept;
    // The text naming the target where it named the work folder: the teacher reads of the folder
    // chosen, never of the suite's own. Also after Commit or Discard.
    std::string NameAsTarget(std::string_view text) const;

private:
    std::filesystem::path m_target;
    std::filesystem::path m_folder;
    // The first folder of the target's path that Prepare made (empty: none).
    std::filesystem::path m_createdFolder;
    bool m_bCommitted = false;
};
