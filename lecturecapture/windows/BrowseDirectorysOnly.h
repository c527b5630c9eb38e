#pragma once
// The desktop's folder browser, as the recorder's pages ask for a folder.

#include <string>

class wxWindow;

namespace Tamrovel::Recorder {

// The chosen folder, or "" when the teacher cancels; startFolder is preselected when it exists.
std::string BrowseForFolder(wxWindow* owner, const std::string& startFolder, const std::string& title);

}  // namespace Tamrovel::Recorder
