#pragma once
// One pointer as the panes show it: the project window hands the panes the pointer list as plain
// data, so that they need nothing of the cursor objects themselves.

#include <filesystem>
#include <string>

namespace Tamrovel::Recorder {

struct FeruleImage {
    std::string caption;                // the cursor file's base name
    std::filesystem::path pictureFile;  // the .gif beside the cursor file
    std::filesystem::path cursorFile;   // the .cur or .ani file
    int xHotspot = 0;                   // the cursor's hot spot in pixels of the picture
    int yHotspot = 0;
};

}  // namespace Tamrovel::Recorder
