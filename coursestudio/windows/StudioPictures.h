#pragma once
// CourseStudio's pictures by resource number: <number>.png in CourseStudioRes beside the program.

#include <wx/bitmap.h>

#include <filesystem>

std::filesystem::path StudioPictureFolder();
// Tests point the windows at the program folder's pictures.
void SetStudioPictureFolder(const std::filesystem::path& folder);
// An invalid bitmap when the picture cannot be read.
wxBitmap LoadStudioPicture(unsigned id);

// The 18 x 18 pictures of the course trees (the course tree and the in-site link dialog).
enum class TreePicture { School, Course, Teacher, ClosedBranch, OpenBranch, Section };
wxBitmap LoadTreePicture(TreePicture picture);
