#pragma once
// Folder choice through the desktop's folder browser.

#include <filesystem>
#include <functional>
#include <string>

class wxWindow;

// The browser with the title and the initial folder preselected: true and the chosen folder in
// result; false and an empty result when cancelled.
bool SelectDir(std::filesystem::path& result, wxWindow* owner, const std::string& title,
               const std::filesystem::path& initialFolder);

// SelectDir for a parent folder. With a new name, result becomes <parent>/<newName>, or
// <parent>/<newName>2, 3, ... while a folder of that path exists; without one, the chosen folder.
// False (result unchanged) when cancelled or when the new name is not a plain file name.
bool SelectNotExistDir(std::filesystem::path& result, wxWindow* owner, const std::string& title,
                       const std::filesystem::path& initialFolder, const std::string& newName);

namespace Tamrovel::Dialog::MFC {

// The folder browser SelectDir shows: true and the chosen folder, or false when cancelled.
using FolderBrowser = std::function<bool(std::filesystem::path& chosen, wxWindow* owner, const std::string& title,
                                         const std::filesystem::path& initialFolder)>;
// Puts another browser in place of the desktop's (tests answer through it); an empty one brings
// the desktop's back. Answers the one it replaces.
FolderBrowser SetFolderBrowser(FolderBrowser browser);

// The path SelectNotExistDir makes for a chosen parent folder.
std::filesystem::path MakeNotExistPath(const std::filesystem::path& parent, const std::string& newName);
// A name that stays one entry inside its folder: not empty, no "/", no NUL, not "." or "..".
bool IsPlainName(const std::string& name);

}  // namespace Tamrovel::Dialog::MFC
