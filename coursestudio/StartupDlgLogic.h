#pragma once
// The start dialog "新建课程": a new course on the tab "新建", a recent course on the tab "打开", or
// a course file chosen with "浏览(&B)...". The caller reads the members after OK.

#include "coursestudio/DialogMessage.h"

#include <filesystem>
#include <string>
#include <vector>

class CStartupDlgLogic {
public:
    enum { TabNew = 0, TabOpen = 1 };
    // One row of the list of recent courses: "课程" and "路径".
    struct Row {
        std::string Course;
        std::string Folder;
    };

    // Rows for the recent courses, most recent first; row 0 selected when there is one.
    explicit CStartupDlgLogic(const std::vector<std::filesystem::path>& recentProjects);

    const std::vector<Row>& Rows() const { return m_rows; }
    int CurrentTab() const { return m_nTab; }
    // Any tab but the two changes nothing.
    void ShowTab(int tab);
    // The recent row selected (-1: none).
    void SelectRow(int row);
    int SelectedRow() const { return m_nSelectedRow; }
    // OK is enabled exactly when the list shown has a selection (the new-course item always has).
    bool IsOkEnabled() const;
    // An empty message: the dialog closes with OK.
    DialogMessage OnOK();
    // A file chosen in the browse dialog: the dialog closes with OK at once.
    void OnBrowse(const std::filesystem::path& chosen);

    bool m_bNewCourse = false;
    std::filesystem::path m_strCoursePath;
    bool m_bHideAtStartup = false;

private:
    std::vector<Row> m_rows;
    int m_nTab = TabNew;
    int m_nSelectedRow = -1;
};
