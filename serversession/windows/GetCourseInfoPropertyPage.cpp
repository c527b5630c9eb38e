/*
 * Runs the wizard page where a course is picked from the list the sheet passes in under
 * "CourseVec". OnInitDialog builds the search field, the list and the read-only details box beside
 * the side picture, and OnSetActive refills the list through m_logic each time the page is shown.
 * Picking in the list and typing in the search field keep each other in step through
 * OnSelChangeCourse and OnChangeSearch. TakeSelection copies the picked record into m_course and
 * hands it back to the sheet as "CourseInfo".
 */
#include "serversession/windows/GetCourseInfoPropertyPage.h"

#include "serversession/windows/ParamPropertySheet.h"
#include "serversession/windows/SidePicture.h"
#include "uikit/MessageBox.h"
#include "uikit/WxText.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <vector>

using Tamrovel::Ui::U8;

using namespace Tamrovel::Dialog::MFC;

CGetCourseInfoPropertyPage::CGetCourseInfoPropertyPage(CParamPropertySheet& sheet, unsigned long wizButtons)
    : CReusePropertyPage(TemplateId, "向导－选择课程"),
      m_sheet(sheet),
      m_dwWizButtons(wizButtons)
{
}

bool CGetCourseInfoPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(page, wxID_ANY, U8("当前课程")), 0, wxLEFT | wxTOP, 10);
    m_pSearch = new wxTextCtrl(page, IDC_SEARCH);
    column->Add(m_pSearch, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_pList = new wxListBox(page, IDC_COURSES, wxDefaultPosition, wxSize(-1, 120), 0, nullptr,
                            wxLB_SINGLE | wxLB_ALWAYS_SB);
    column->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    column->Add(new wxStaticText(page, wxID_ANY, U8("课程信息")), 0, wxLEFT, 10);
    m_pDetails = new wxTextCtrl(page, IDC_DETAILS, wxString(), wxDefaultPosition, wxSize(-1, 70),
                                wxTE_MULTILINE | wxTE_READONLY);
    column->Add(m_pDetails, 0, wxEXPAND | wxALL, 10);
    page->SetSizer(WithSidePicture(page, column, IDC_PICTURE));
    m_pList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelChangeCourse(); });
    m_pSearch->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeSearch(); });
    return true;
}

bool CGetCourseInfoPropertyPage::OnSetActive()
{
    m_pList->Clear();
    m_pDetails->Clear();
    // A missing parameter is treated as an empty course list.
    const auto* courses = static_cast<const std::vector<CourseRecord>*>(m_sheet.GetParam("CourseVec"));
    m_logic.SetCourses(courses ? *courses : std::vector<CourseRecord>());
    if (m_logic.Courses().empty()) {
        // Only outside the connect wizard, whose login page keeps a list without courses.
        Tamrovel::Ui::ShowMessage(GetWindow(), {CLoginPageLogic::NoCoursesText, "错误", Tamrovel::MessageIcon::Warning});
        CParamPropertySheet* sheet = &m_sheet;
        // The switch back to the first page is posted with CallAfter, so it runs after this
        // activation has returned.
        sheet->CallAfter([sheet] { sheet->SetActivePage(0); });
        return CReusePropertyPage::OnSetActive();
    }
    for (const auto& [name, index] : m_logic.ListItems())
        m_pList->Append(U8(name), reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    // The list is never empty here, so the first item is selected and its details are filled at
    // once.
    m_pList->SetSelection(0);
    OnSelChangeCourse();
    return CReusePropertyPage::OnSetActive();
}

int CGetCourseInfoPropertyPage::GetSelectedCourse() const
{
    const int item = m_pList->GetSelection();
    if (item == wxNOT_FOUND)
        return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(m_pList->GetClientData(item)));
}

void CGetCourseInfoPropertyPage::OnSelChangeCourse()
{
    const int index = GetSelectedCourse();
    if (index < 0)
        return;
    const CourseRecord& course = m_logic.Courses()[index];
    // ChangeValue sends no wxEVT_TEXT event, so filling in the name does not start OnChangeSearch
    // again.
    m_pSearch->ChangeValue(U8(course.Name));
    ShowCourseDetails(course);
}

void CGetCourseInfoPropertyPage::SelectIndex(int index)
{
    for (unsigned item = 0; item < m_pList->GetCount(); ++item) {
        // A linear search for the item whose client data equals the record index; when none
        // matches, the selection stays as it was.
        if (reinterpret_cast<intptr_t>(m_pList->GetClientData(item)) == index) {
            m_pList->SetSelection(static_cast<int>(item));
            ShowCourseDetails(m_logic.Courses()[index]);
            return;
        }
    }
}

void CGetCourseInfoPropertyPage::OnChangeSearch()
{
    const std::string text = m_pSearch->GetValue().utf8_string();
    const int selected = GetSelectedCourse();
    // When the text already equals the selected course's name, nothing changes, which keeps the
    // current selection.
    if (selected >= 0 && m_logic.Courses()[selected].Name == text)
        return;
    // A prefix that matches no course leaves the selection unchanged.
    if (const int found = m_logic.FindByPrefix(text); found >= 0)
        SelectIndex(found);
}

void CGetCourseInfoPropertyPage::ShowCourseDetails(const CourseRecord& course)
{
    m_pDetails->ChangeValue(U8(CCoursePageLogic::CourseDetails(course)));
}

bool CGetCourseInfoPropertyPage::TakeSelection(bool finish)
{
    const int index = GetSelectedCourse();
    if (index < 0) {
        Tamrovel::Ui::ShowMessage(GetWindow(),
                                  {CCoursePageLogic::NoSelectionText, "警告", Tamrovel::MessageIcon::Warning});
        return false;
    }
    m_course = m_logic.Courses()[index];
    // The sheet receives the address of the member m_course, which outlives this call.
    m_sheet.SetParam("CourseInfo", &m_course);
    // With finish set, the sheet's OnFinish runs only after CourseInfo has been stored.
    if (finish)
        m_sheet.OnFinish();
    return true;
}
