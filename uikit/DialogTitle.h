#pragma once
// Titles of the desktop's file and folder dialogs. wx fills an empty title with an English text
// ("Select a file") that its Chinese catalogue leaves as it is, so every such dialog takes its
// title from here.

#include <wx/string.h>

#include <string_view>

namespace Tamrovel::Ui {

// The title given, or when it is empty what the dialog does: "另存为" for a save dialog (wxFD_SAVE
// in style), "打开" otherwise.
wxString FileDialogTitle(std::string_view title, long style);
// The title given, or "选择文件夹" when it is empty.
wxString FolderDialogTitle(std::string_view title);

}  // namespace Tamrovel::Ui
