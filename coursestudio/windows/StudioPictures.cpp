#include "coursestudio/windows/StudioPictures.h"

#include "foundation/ProgramFolder.h"
#include "foundation/WorkQueue.h"
#include "uikit/NumberedPictures.h"

#include <wx/image.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

std::filesystem::path& Folder()
{
    static std::filesystem::path folder = Tamrovel::GetProgramFolder() / "CourseStudioRes";
    return folder;
}

struct Preloaded {
    std::unique_ptr<Tamrovel::CWorkQueue> reader;
    std::map<unsigned, wxImage> images;
};

Preloaded& Preloads()
{
    static Preloaded preloaded;
    return preloaded;
}

void AddImageHandlers()
{
    // The views also show JPEG pictures; every handler is in place once a picture has been asked for.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxInitAllImageHandlers();
}

// The store once the reader has ended.
Preloaded& ReadPreloads()
{
    Preloaded& preloaded = Preloads();
    if (preloaded.reader) {
        preloaded.reader->Finish();
        preloaded.reader.reset();
    }
    return preloaded;
}

// The preloaded image of the picture, taken out of the store; an invalid one when it was not preloaded.
wxImage TakePreloaded(unsigned id)
{
    Preloaded& preloaded = ReadPreloads();
    const auto found = preloaded.images.find(id);
    if (found == preloaded.images.end())
        return wxImage();
    wxImage image = std::move(found->second);
    preloaded.images.erase(found);
    return image;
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

namespace {

// Our own pictures rather than the desktop theme's icons: looking up the first icon reads the
// whole icon theme, which cost the start of the program more than the rest of its tree.
wxBitmap PictureOrBlank(unsigned id, int size)
{
    wxBitmap picture = LoadStudioPicture(id);
    if (picture.IsOk() && picture.GetWidth() == size && picture.GetHeight() == size)
        return picture;
    return TransparentPicture(wxSize(size, size));
}

}  // namespace

wxBitmap TransparentPicture(wxSize size)
{
    wxImage blank(size);
    blank.InitAlpha();
    std::fill(blank.GetAlpha(), blank.GetAlpha() + size.GetWidth() * size.GetHeight(), 0);
    return wxBitmap(blank);
}

wxBitmap LoadTreePicture(TreePicture picture)
{
    static const unsigned ids[] = {136, 139, 140, 141, 339, 142};
    return PictureOrBlank(ids[static_cast<int>(picture)], 18);
}

wxBitmap LoadListPicture(ListPicture picture)
{
    switch (picture) {
    case ListPicture::Branch:
        return PictureOrBlank(326, 18);
    case ListPicture::Section:
        return PictureOrBlank(345, 18);
    case ListPicture::View:
        break;
    }
    return PictureOrBlank(324, 48);
}

wxBitmap LoadEditorToolPicture(const std::string& name)
{
    // CourseStudioRes and SysData sit side by side in the program folder.
    const std::filesystem::path file = Folder().parent_path() / "SysData" / "Images" / "HtmlEditorToolBarImgs" / name;
    AddImageHandlers();
    wxImage image;
    if (std::filesystem::is_regular_file(file) && image.LoadFile(file.string(), wxBITMAP_TYPE_BMP)) {
        image.SetMaskColour(255, 255, 255);
        return wxBitmap(image);
    }
    return TransparentPicture(wxSize(16, 15));
}

void PreloadStudioPictures(std::vector<unsigned> ids)
{
    Preloaded& preloaded = Preloads();
    if (preloaded.reader)
        return;
    // The handlers are the toolkit's shared list: it is filled here, before the reader runs.
    AddImageHandlers();
    preloaded.reader = std::make_unique<Tamrovel::CWorkQueue>(1);
    preloaded.reader->Add([&preloaded, ids = std::move(ids), folder = Folder()] {
        for (unsigned id : ids)
            preloaded.images[id] = Tamrovel::Ui::LoadNumberedImage(folder, id);
    });
}

void DropPreloadedStudioPictures()
{
    ReadPreloads().images.clear();
}

wxImage LoadStudioImage(unsigned id)
{
    AddImageHandlers();
    wxImage image = TakePreloaded(id);
    return image.IsOk() ? image : Tamrovel::Ui::LoadNumberedImage(Folder(), id);
}

wxBitmap LoadStudioPicture(unsigned id)
{
    const wxImage image = LoadStudioImage(id);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}
