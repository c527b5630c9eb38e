#pragma once
// File types and their programs, as the desktop knows them (shared-mime-info and the default
// applications, through GIO). Programs are started by argv, never through a shell.

#include <filesystem>
#include <string>
#include <string_view>

namespace Tamrovel {

// The type name (MIME type) the desktop gives files with this extension ("" when unknown).
std::string GetFileTypeKey(std::string_view extension);
// The type's display name ("" when unknown).
std::string GetFileTypeName(std::string_view extension);
// The command line of the type's default program ("" when there is none).
std::string GetEditCommand(std::string_view extension);

// Starts the file's default program, else the first program registered for its type, without
// waiting. False when no program could be started; the caller need not tell the user.
bool OpenWithEditor(const std::filesystem::path& path);

// A browser pane on this desktop shows documents without asking, so there is no type setting to
// change for a while: both calls do nothing and no system setting is touched.
class CFileTypeEditFlags {
public:
    void Set(std::string_view extension) {}
    void Restore() {}
};

}  // namespace Tamrovel
