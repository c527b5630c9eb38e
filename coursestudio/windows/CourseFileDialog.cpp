#include "coursestudio/windows/CourseFileDialog.h"

#include "coursestudio/AuthoringVariant.h"
#include "foundation/FolderOps.h"
#include "uikit/DialogTitle.h"

#include <wx/filedlg.h>
#include <wx/utils.h>

namespace {

// The projects folder, made again when it went missing; where it cannot be made, the user's home
// folder, not what the toolkit would pick (the program folder's insides).
wxString CourseDialogFolder(const std::filesystem::path& projectsFolder)
{
    if (Tamrovel::File::IsFolder(projectsFolder) || Tamrovel::File::CreateFolderPathNoThrow(projectsFolder))
        return wxString::FromUTF8(projectsFolder.string());
    return wxGetHomeDir();
}

}  // namespace

std::filesystem::path ChooseCourseFile(wxWindow* parent, const std::filesystem::path& projectsFolder)
{
    const std::string filter = CAuthoringVariant::Current().CourseFileFilter();
    wxFileDialog dialog(parent, Tamrovel::Ui::FileDialogTitle("打开课程", wxFD_OPEN), CourseDialogFolder(projectsFolder),
                        wxString(), wxString::FromUTF8(filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return std::filesystem::path(dialog.GetPath().utf8_string());
}
