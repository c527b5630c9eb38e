#pragma once
// Path texts and folders of the recorder. The text functions take the separator of the path they
// work on: "/" for the paths the program uses, "\" for stored Windows-form paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace Tamrovel::Recorder::FileLib {

// RemoveBackslash(path) and one separator ("" gives the separator alone).
std::string AddBackslash(std::string_view path, char sep = '/');
// The path without one trailing separator.
std::string RemoveBackslash(std::string_view path, char sep = '/');
// From the last "." of the last component to the end, dot included; "" when it has none.
std::string GetExtension(std::string_view path, char sep = '/');
std::string StripExtension(std::string_view path, char sep = '/');
// The text before the last separator; "" when there is none.
std::string GetParentFolder(std::string_view path, char sep = '/');
// The last component without its extension; "" for a path ending with the separator.
std::string GetBaseName(std::string_view path, char sep = '/');
// Creates the folder and every missing folder above it; throws CFileException when it cannot.
void CreateFolderTree(const std::filesystem::path& path);
// A new empty temporary file in the scratch folder (MakeTempFile and GetScratchFolder in
// foundation/AtomicFile.h); empty when it cannot be made.
std::filesystem::path GetTempFile();

}  // namespace Tamrovel::Recorder::FileLib
