/*
 * Gives the titles of file and folder dialogs: the caller's title when there is one, otherwise a
 * Chinese default chosen by the kind of dialog, converted through U8.
 */
#include "uikit/DialogTitle.h"

#include "uikit/WxText.h"

#include <wx/filedlg.h>

namespace Tamrovel::Ui {

wxString FileDialogTitle(std::string_view title, long style)
{
    if (!title.empty())
        return U8(title);
    return U8((style & wxFD_SAVE) ? "另存为" : "打开");
}

wxString FolderDialogTitle(std::string_view title)
{
    return U8(title.empty() ? std::string_view("选择文件夹") : title);
}

}  // namespace Tamrovel::Ui
