#pragma once
// File types and their programs, as the desktop knows them (shared-mime-info and the default
// applications, through GIO). Programs are started by argv, never through a shell, by the suite's
// one launcher (ChildProcess.h).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel {

// The type name (MIME type) the desktop gives files with this extension ("" when unknown).
std::string GetFileTypeKey(std::string_view extension);
// The type's display name ("" when unknown).
std::string GetFileTypeName(std::string_view extension);
// The display name of the file's type: by its extension, else by what it holds ("" when the file
// cannot be read).
std::string GetFileKindName(const std::filesystem::path& path);
// The display name of the kind of what the file holds, whatever its name says ("" when it cannot
// be read): a file whose name claims another kind (text named .xls) is shown as what it is.
std::string GetFileContentKindName(const std::filesystem::path& path);
// The command line of the type's default program ("" when there is none).
std::string GetEditCommand(std::string_view extension);

// The desktop's "open with" dialog, offered when no program is registered for a file's type.
// A program with windows sets GTK's (promptkit's COpenWithChooser); tests set a fake.
class IOpenWithChooser {
public:
    virtual ~IOpenWithChooser() = default;
    // The command line of the program the user chose for the file, in the desktop's Exec form
    // ("%f" and the like stand for the file); "" when the user chose none.
    virtual std::string ChooseProgram(const std::filesystem::path& file, const std::string& contentType) = 0;
};

// The chooser OpenWithEditor offers from now on (null: none); not owned. Called on the UI thread.
void SetOpenWithChooser(IOpenWithChooser* chooser);

// The argv that runs a command line of the desktop's Exec form for the file: split as the desktop
// splits Exec (quotes, never a shell), "%f" "%F" "%u" "%U" replaced by the path, "%%" by "%", other
// codes dropped, the path appended when the line names no file. Empty when the line cannot be split.
std::vector<std::string> CommandLineArgv(std::string_view commandLine, const std::filesystem::path& file);

// Starts the file's default program, else the first program registered for its type, else the
// program the user picks in the chooser (when one is set), without waiting. False when no
// program was started; the caller need not tell the user.
bool OpenWithEditor(const std::filesystem::path& path);

// Starts the program the desktop gives the address's scheme (the browser for http and https, the
// mail program for mailto) on the address, by the same launcher, without waiting. False when no
// program is registered for the scheme or none was started.
bool OpenWebAddress(std::string_view address);

// A browser pane on this desktop shows documents without asking, so there is no type setting to
// change for a while: both calls do nothing and no system setting is touched.
class CFileTypeEditFlags {
public:
    void Set(std::string_view extension) {}
    void Restore() {}
};

}  // namespace Tamrovel
