/*
 * Wraps SelectDir so that the recorder's pages get the chosen folder as a string, or "" when
 * SelectDir reports no choice.
 */
#include "lecturecapture/windows/BrowseDirectorysOnly.h"

#include "promptkit/SelectDir.h"

namespace Tamrovel::Recorder {

std::string BrowseForFolder(wxWindow* owner, const std::string& startFolder, const std::string& title)
{
    std::filesystem::path chosen;
    if (!SelectDir(chosen, owner, title, startFolder))
        return "";
    return chosen.string();
}

}  // namespace Tamrovel::Recorder
