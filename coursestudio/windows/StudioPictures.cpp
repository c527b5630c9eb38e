#include "coursestudio/windows/StudioPictures.h"

#include "foundation/ProgramFolder.h"
#include "uikit/NumberedPictures.h"

#include <wx/artprov.h>
#include <wx/image.h>

#include <algorithm>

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
    wxImage image = wxArtProvider::GetBitmap(ids[static_cast<int>(picture)], wxART_OTHER, wxSize(16, 16)).ConvertToImage();
    image.Resize(wxSize(18, 18), wxPoint(1, 1));
    return wxBitmap(image);
}

wxBitmap LoadEditorToolPicture(const std::string& name)
{
    // CourseStudioRes and SysData sit side by side in the program folder.
    const std::filesystem::path file = Folder().parent_path() / "SysData" / "Images" / "HtmlEditorToolBarImgs" / name;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxInitAllImageHandlers();
    wxImage image;
    if (std::filesystem::is_regular_file(file) && image.LoadFile(file.string(), wxBITMAP_TYPE_BMP)) {
        image.SetMaskColour(255, 255, 255);
        return wxBitmap(image);
    }
    wxImage blank(16, 15);
    blank.InitAlpha();
    std::fill(blank.GetAlpha(), blank.GetAlpha() + 16 * 15, 0);
    return wxBitmap(blank);
}

wxBitmap LoadStudioPicture(unsigned id)
{
    // The views also show JPEG pictures; every handler is in place once a picture has been asked for.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
    return Tamrovel::Ui::LoadNumberedPicture(Folder(), id);
}
