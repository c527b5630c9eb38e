/*
 * Fills a plain tree control with the fixed rows of the open course's database: the school row as
 * root, the course row under it and the teacher row under that. The chain is fully expanded and
 * its deepest row is selected. Clear empties the pane on its own.
 */
#include "coursestudio/windows/CourseTreePlaceholder.h"

#include "coursestore/AppInfo.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseSession.h"
#include "coursestore/CourseTreeReader.h"

CCourseTreePlaceholder::CCourseTreePlaceholder(wxWindow* parent)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_NONE)
{
}

void CCourseTreePlaceholder::Fill(CCourseSession& course, const CAppInfo& settings)
{
    // The old rows go first, so a reader that throws while opening or reading leaves the pane
    // empty instead of showing the previous course.
    Clear();
    CCourseTreeReader reader(course.GetFolder().GetDatabasePath(), settings.GetProvince(), settings.GetSchoolName(),
                             course.GetCourseInfo().Id);
    reader.Open();
    wxTreeItemId parent;
    for (int id : {CBookDatabase::SchoolRowId, CBookDatabase::CourseRowId, CBookDatabase::TeacherRowId}) {
        const wxString title = wxString::FromUTF8(reader.GetRow(id).Title);
        // On the first pass parent is not yet valid, so the school row becomes the root; each
        // later row is appended under the one made just before.
        parent = parent.IsOk() ? AppendItem(parent, title) : AddRoot(title);
    }
    ExpandAll();
    if (parent.IsOk())
        SelectItem(parent);
}

void CCourseTreePlaceholder::Clear()
{
    DeleteAllItems();
}
