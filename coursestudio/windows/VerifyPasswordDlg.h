#pragma once
// The course-password dialog "验证密码": the course's name and teacher, and the password edit.

#include <wx/dialog.h>

#include <string>

class CPasswordEdit;

class CVerifyPasswordDlg : public wxDialog {
public:
    enum { IDD = 145, IDC_PASSWORD = 1003, IDC_COURSE_NAME = 1008, IDC_TEACHER_NAME = 1024 };

    CVerifyPasswordDlg(wxWindow* parent, const std::string& courseName, const std::string& teacherName);
    // The password typed, read after OK.
    std::string m_strPassword;

private:
    CPasswordEdit* m_pPassword;
};
