#pragma once
// What PackLoader's dialog does, without windows: the checks of its input and the run of an
// import, with the box each outcome shows.

#include "foundation/Message.h"

#include "foundation/Progress.h"

#include <filesystem>
#include <optional>
#include <string>

class CWctImportDlgLogic {
public:
    explicit CWctImportDlgLogic(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

    // The warning box for input that cannot be imported; nothing when both paths are usable.
    static std::optional<Tamrovel::Message> CheckInput(const std::string& exportFolder, const std::string& project);
    // Runs the import and gives the box that ends it; progress gets the percentage of items done
    // (any thread).
    Tamrovel::Message Import(const std::string& exportFolder, const std::string& project, Tamrovel::IProgress* progress);
    bool Succeeded() const { return m_bSucceeded; }

private:
    std::filesystem::path m_programFolder;
    bool m_bSucceeded = false;
};
