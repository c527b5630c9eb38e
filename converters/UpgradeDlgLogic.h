#pragma once
// What LegacyMigrator's dialog does, without windows: the proposed target folder and the run of
// an upgrade, with the box each outcome shows.

#include "foundation/Message.h"

#include "foundation/Progress.h"

#include <filesystem>
#include <optional>
#include <string>

class CUpgradeDlgLogic {
public:
    // Clears what upgrades killed earlier left beside their targets.
    explicit CUpgradeDlgLogic(std::filesystem::path programFolder);

    // "Choose target" without a project: the box to show instead of the folder browser.
    static std::optional<Tamrovel::Message> CheckProjectChosen(const std::string& project);
    // The name of the new course folder: the course name of the 2.5 project made one folder
    // name ("/", "\" and NUL replaced, no leading "."); the project file's name when it has none.
    static std::string TargetFolderName(const std::filesystem::path& project);
    static std::string FolderNameOf(const std::string& courseName, const std::filesystem::path& project);

    // Runs the upgrade and gives the box that ends it; progress gets percentages (any thread).
    Tamrovel::Message Upgrade(const std::string& project, const std::string& target, Tamrovel::IProgress* progress);
    // Whether the last Upgrade converted everything.
    bool Succeeded() const { return m_bSucceeded; }

private:
    std::filesystem::path m_programFolder;
    bool m_bSucceeded = false;
};
