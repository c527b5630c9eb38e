#include "coursestudio/windows/StudioPictures.h"

#include "foundation/ProgramFolder.h"

#include <wx/image.h>
#include <wx/log.h>

namespace {

std::filesystem::path& Folder()
{
    static std::filesystem::path folder = Tamrovel::GetProgramFolder() / "CourseStudioRes";
    return folder;
}

}  // namespace

std::filesystem::path StudioPictureFolder()
{
    return Folder();
}

void SetStudioPictureFolder(const std::filesystem::path& folder)
{
    Folder() = folder;
}

wxBitmap LoadStudioPicture(unsigned id)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
    wxLogNull quiet;
    wxImage image;
    const std::filesystem::path file = Folder() / (std::to_string(id) + ".png");
    if (!image.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}
