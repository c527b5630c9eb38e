#include "coursestudio/windows/StudioPictures.h"

#include "foundation/ProgramFolder.h"
#include "uikit/NumberedPictures.h"

#include <wx/artprov.h>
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

wxBitmap LoadTreePicture(TreePicture picture)
{
    // The desktop theme's 16 x 16 icons, centred on the tree's 18 x 18 squares.
    static const wxArtID ids[] = {wxART_GO_HOME, wxART_HELP_BOOK,   wxART_INFORMATION,
                                  wxART_FOLDER,  wxART_FOLDER_OPEN, wxART_NORMAL_FILE};
    wxImage image =
        wxArtProvider::GetBitmap(ids[static_cast<int>(picture)], wxART_OTHER, wxSize(16, 16)).ConvertToImage();
    image.Resize(wxSize(18, 18), wxPoint(1, 1));
    return wxBitmap(image);
}

wxBitmap LoadStudioPicture(unsigned id)
{
    // The views also show JPEG pictures; every handler is in place once a picture has been asked for.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
    return Tamrovel::Ui::LoadNumberedPicture(Folder(), id);
}
