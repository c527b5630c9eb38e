#include "coursestudio/windows/CourseFileDialog.h"

#include "coursestudio/AuthoringVariant.h"
#include "uikit/DialogTitle.h"

#include <wx/filedlg.h>

std::filesystem::path ChooseCourseFile(wxWindow* parent, const std::filesystem::path& projectsFolder)
{
    const std::string filter = CAuthoringVariant::Current().CourseFileFilter();
    wxFileDialog dialog(parent, Tamrovel::Ui::FileDialogTitle("打开课程", wxFD_OPEN),
                        wxString::FromUTF8(projectsFolder.string()), wxString(), wxString::FromUTF8(filter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return std::filesystem::path(dialog.GetPath().utf8_string());
}
