#pragma once
// The pictures a program names by number, kept beside it as <folder>/<number>.png (an icon may add
// smaller sizes as <number>-<size>.png). The folder is a subfolder of the running program's folder;
// window tests, which run from another folder, point the subfolders at the build's program folder.

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include <filesystem>
#include <string>

namespace Tamrovel::Ui {

// <program folder>/<name>, or <root>/<name> after SetPictureRoot(root); empty when the program's
// folder cannot be found.
std::filesystem::path PictureFolder(const std::string& name);
void SetPictureRoot(const std::filesystem::path& root);

// An invalid bitmap when the folder is empty or the file missing or unreadable; nothing is logged.
wxBitmap LoadNumberedPicture(const std::filesystem::path& folder, unsigned id);
// The same as an image. It touches no window, so once the PNG handler is in place (AddPngHandler,
// on the main thread) any thread may read one.
wxImage LoadNumberedImage(const std::filesystem::path& folder, unsigned id);
void AddPngHandler();
// <number>.png with every <number>-<size>.png found; an empty bundle when there is none.
wxIconBundle LoadNumberedIcons(const std::filesystem::path& folder, unsigned id);

}  // namespace Tamrovel::Ui
