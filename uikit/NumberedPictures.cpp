/*
 * Finds and loads the numbered PNG pictures a program keeps in a subfolder. PictureFolder gives
 * that folder, from the program's folder or from a root set by SetPictureRoot; the two share one
 * static optional. The loaders build <id>.png inside it, register the PNG handler and read without
 * logging, so any failure becomes an invalid bitmap or image. LoadNumberedIcons adds every
 * <id>-<digits>.png found beside <id>.png to one icon bundle.
 */
#include "uikit/NumberedPictures.h"

#include "foundation/Exception.h"
#include "foundation/ProgramFolder.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <optional>

namespace fs = std::filesystem;

namespace Tamrovel::Ui {

namespace {

// A function-local static, so PictureFolder and SetPictureRoot share it from first use; it stays
// empty until a root is set.
std::optional<fs::path>& Root()
{
    static std::optional<fs::path> root;
    return root;
}

// Only a non-empty run of ASCII digits counts: "16" and "032" pass, "" and "16x" do not.
bool IsSizeSuffix(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A missing picture leaves the window plain; it is no message for the user.
wxImage ReadPngImage(const fs::path& file)
{
    // wxLogNull silences wx's log while it is in scope, so a missing or broken file raises no
    // error box.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG) || !image.IsOk())
        return wxImage();
    return image;
}

wxBitmap ReadPng(const fs::path& file)
{
    AddPngHandler();
    const wxImage image = ReadPngImage(file);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

}  // namespace

fs::path PictureFolder(const std::string& name)
{
    if (Root())
        return *Root() / name;
    // A program that cannot find its own folder goes without pictures rather than failing.
    try {
        // GetProgramFolder may throw CRunException; that is caught and the empty path makes every
        // loader return an invalid picture.
        return GetProgramFolder() / name;
    } catch (const CRunException&) {
        return {};
    }
}

void SetPictureRoot(const fs::path& root)
{
    Root() = root;
}

void AddPngHandler()
{
    // Registers the handler once; later calls find it and add nothing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

wxBitmap LoadNumberedPicture(const fs::path& folder, unsigned id)
{
    // An empty folder, as PictureFolder gives when the program's folder is unknown, yields an
    // invalid bitmap without touching the disk; for id 7 the file read is "7.png".
    return folder.empty() ? wxBitmap() : ReadPng(folder / (std::to_string(id) + ".png"));
}

wxImage LoadNumberedImage(const fs::path& folder, unsigned id)
{
    return folder.empty() ? wxImage() : ReadPngImage(folder / (std::to_string(id) + ".png"));
}

wxIconBundle LoadNumberedIcons(const fs::path& folder, unsigned id)
{
    wxIconBundle icons;
    auto add = [&](const wxBitmap& picture) {
        if (!picture.IsOk())
            return;
        wxIcon icon;
        icon.CopyFromBitmap(picture);
        icons.AddIcon(icon);
    };
    add(LoadNumberedPicture(folder, id));
    const std::string prefix = std::to_string(id) + "-";
    std::error_code ec;
    // A missing or unreadable folder sets ec and ends the loop, leaving the bundle with whatever
    // <id>.png gave.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string stem = it->path().stem().string();
        // For id 7, "7-16.png" and "7-32.png" are added, while "7.png" (already added), "7-a.png",
        // "70.png" and "7-16.ico" are skipped.
        if (it->path().extension() != ".png" || stem.rfind(prefix, 0) != 0 || !IsSizeSuffix(stem.substr(prefix.size())))
            continue;
        add(ReadPng(it->path()));
    }
    return icons;
}

}  // namespace Tamrovel::Ui
