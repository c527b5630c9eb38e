#include "coursestudio/windows/StudioPictures.h"

#include "foundation/ProgramFolder.h"
#include "uikit/NumberedPictures.h"

#include <wx/image.h>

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
    // The views also show JPEG pictures; every handler is in place once a picture has been asked for.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
    return Tamrovel::Ui::LoadNumberedPicture(Folder(), id);
}
