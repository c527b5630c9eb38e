#pragma once
// CourseStudio's pictures by resource number: <number>.png in CourseStudioRes beside the program;
// the editor's tool-bar pictures, which the installation ships in its SysData folder.

#include <wx/bitmap.h>
#include <wx/image.h>

#include <filesystem>
#include <string>
#include <vector>

std::filesystem::path StudioPictureFolder();
// Tests point the windows at the program folder's pictures.
void SetStudioPictureFolder(const std::filesystem::path& folder);
// An invalid bitmap when the picture cannot be read.
wxBitmap LoadStudioPicture(unsigned id);
// The same as an image; an invalid one when the picture cannot be read.
wxImage LoadStudioImage(unsigned id);
// Starts reading these pictures on a thread of their own, so that the start of the program decodes
// them while the toolkit makes its first window; the next Load waits for them.
void PreloadStudioPictures(std::vector<unsigned> ids);
// Waits for the reading and forgets the pictures no window took, before the toolkit ends.
void DropPreloadedStudioPictures();
// <program folder>/SysData/Images/HtmlEditorToolBarImgs/<name>: 16 x 15, white shows the tool bar
// through. A blank picture of that size when the file cannot be read.
wxBitmap LoadEditorToolPicture(const std::string& name);

// A picture of that size that shows what lies under it, for one that cannot be read.
wxBitmap TransparentPicture(wxSize size);

// The 18 x 18 pictures of the course trees (the course tree and the in-site link dialog). Like the
// list's below, a transparent picture of its size when the file cannot be read.
enum class TreePicture { School, Course, Teacher, ClosedBranch, OpenBranch, Section };
wxBitmap LoadTreePicture(TreePicture picture);
// The child list's pictures: 18 x 18 for a child with children and one without, 48 x 48 for the
// view's own picture.
enum class ListPicture { Branch, Section, View };
wxBitmap LoadListPicture(ListPicture picture);
