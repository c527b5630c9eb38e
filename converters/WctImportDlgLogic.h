#pragma once
// What PackLoader's dialog does, without windows: the checks of its input and the run of an
// import, with the box each outcome shows.

#include "converters/ConverterMessage.h"

#include "foundation/Progress.h"

#include <filesystem>
#include <optional>
#include <string>

class CWctImportDlgLogic {
public:
    explicit CWctImportDlgLogic(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

    // The warning box for input that cannot be imported; nothing when both paths are usable.
    static std::optional<ConverterMessage> CheckInput(const std::string& exportFolder, const std::string& project);
    // Runs the import and gives the box that ends it; progress gets the percentage of items done
    // (any thread).
    ConverterMessage Import(const std::string& exportFolder, const std::string& project, Tamrovel::IProgress* progress);
    bool Succeeded() const { return m_bSucceeded; }

private:
    std::filesystem::path m_programFolder;
    bool m_bSucceeded = false;
};
