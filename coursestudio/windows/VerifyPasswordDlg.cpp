/*
 * Builds the password dialog under a hint line: read-only course and teacher fields, a password
 * edit, and OK and Cancel, in a two-column grid. The typed text is copied into m_strPassword only
 * when OK is pressed, so after Cancel the member keeps whatever it held before.
 */
#include "coursestudio/windows/VerifyPasswordDlg.h"

#include "coursestudio/windows/PasswordEdit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CVerifyPasswordDlg::CVerifyPasswordDlg(wxWindow* parent, const std::string& courseName, const std::string& teacherName)
    : wxDialog(parent, IDD, wxString::FromUTF8("验证密码"))
{
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    // Each call fills one grid row with a label and a read-only value field 200 pixels wide.
    const auto shown = [this, grid](const char* label, wxWindowID id, const std::string& value) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, id, wxString::FromUTF8(value), wxDefaultPosition, wxSize(200, -1), wxTE_READONLY),
                  1, wxEXPAND);
    };
    shown("课程名", IDC_COURSE_NAME, courseName);
    shown("教师名", IDC_TEACHER_NAME, teacherName);
    m_pPassword = new CPasswordEdit(this, IDC_PASSWORD);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("密  码(&P)")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pPassword, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("请您输入课程密码，如有疑问，请向管理员咨询。")), 0,
                wxALL, 10);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    CentreOnParent();
    // Focus goes to the password, the only field the user can type in.
    m_pPassword->SetFocus();
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event) {
            // Reads the text while the edit control still exists, before the dialog ends.
            m_strPassword = m_pPassword->Text();
            // Skip lets the standard OK handling go on to validate and close the dialog.
            event.Skip();
        },
        wxID_OK);
}
