#pragma once
// RoomPublisher's steps without windows: the check of the chosen package folder, and MirrorAgent's
// start for the upload of the package (argument by argv, password digest on standard input).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace RoomPublisher {

// The message for a folder the folder dialog must refuse; "" when it is accepted. A folder
// without Ini.ktp is accepted.
std::string CheckPackageFolder(const std::string& folder);
// The message when the server address or user name cannot travel in MirrorAgent's argument.
std::string CheckWizardValues(const std::string& server, const std::string& userName);
// The package file MirrorAgent is given: Ini.ktp at the top of the folder.
std::string PackagePath(const std::string& folder);

// Starts a program by argv with the text on its standard input; false when it cannot start.
using InputLauncher = std::function<bool(const std::vector<std::string>& argv, const std::string& input)>;

// Starts MirrorAgent (in the program folder) for the upload; "" when started, else the message.
std::string StartMirrorAgent(const std::filesystem::path& programFolder, const std::string& folder,
                             const std::string& server, const std::string& userName, const std::string& password,
                             long courseId, const InputLauncher& launch);

}  // namespace RoomPublisher
