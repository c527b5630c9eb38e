#pragma once
// The teacher's pointers: each a cursor file (.cur or .ani) of the "Cursors" folder with a .gif
// picture of the same base name, which the course player moves over the slides. The list is
// program-wide, loaded once at start.

#include <filesystem>
#include <string>
#include <vector>

namespace Tamrovel::Recorder {

class CFerule {
public:
    // The cursor file; the window layers make the cursor from it (FeruleCursor).
    std::filesystem::path CursorFile;
    int xHotspot = 0;
    int yHotspot = 0;
    std::string Caption;
    std::filesystem::path MouseFile;

    // True when the cursor file is a cursor and the picture exists; SetInfo then fills the rest.
    bool LoadFromFile(const std::filesystem::path& cursorFile, const std::filesystem::path& pictureFile);
    void SetInfo(const std::filesystem::path& cursorFile, const std::filesystem::path& pictureFile);
    bool IsEmpty() const { return CursorFile.empty(); }
};

// The hot spot of a .cur file, or of the first frame of an .ani file; false when the file is
// neither (every size inside is checked against the file).
bool ReadCursorHotspot(const std::filesystem::path& file, int& x, int& y);

namespace FeruleLib {

// The pointers of the folder's .cur and .ani files (any letter case), in name order ignoring case;
// a cursor that does not load or has no picture is skipped. False when the folder is missing or
// no pointer loaded.
bool LoadFerules(const std::filesystem::path& folder);
// Adds the pointer when it is complete (cursor and picture); the picture is the cursor path with
// ".gif" in place of its extension.
bool LoadFerule(const std::filesystem::path& cursorFile);
// The list holds one empty element.
void ResetFerules();
// Never empty: with no pointer loaded it holds one empty element.
const std::vector<CFerule>& GetFerules();
// The pointers loaded (0 for the empty list).
int CountFerules();
// The pointer a newly bound project shows: the second, or the first when there is only one.
int BoundFeruleIndex();

}  // namespace FeruleLib

}  // namespace Tamrovel::Recorder
