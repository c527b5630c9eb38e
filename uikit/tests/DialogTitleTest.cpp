// The titles of the desktop's file and folder dialogs: never wx's English default.

#include "uikit/DialogTitle.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>

using namespace Tamrovel::Ui;

// Each case pairs a requested title and style with the title expected: a given title always
// stands, and an empty one falls back by style, so an open dialog (also with wxFD_MULTIPLE) shows
// 打开 and a save dialog 另存为.
TEST(DialogTitle, AGivenTitleStandsAndAMissingOneSaysWhatTheDialogDoes)
{
    const struct {
        const char* title;
        long style;
        const char* shown;
    } files[] = {
        {"打开课程", wxFD_OPEN | wxFD_FILE_MUST_EXIST, "打开课程"},
        {"", wxFD_OPEN | wxFD_FILE_MUST_EXIST, "打开"},
        {"", wxFD_OPEN | wxFD_MULTIPLE, "打开"},
        {"", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, "另存为"},
        {"导出Word文件", wxFD_SAVE, "导出Word文件"},
    };
    for (const auto& c : files)
        EXPECT_EQ(FileDialogTitle(c.title, c.style).utf8_string(), c.shown) << c.title << " " << c.style;
    // Folder dialogs follow the same rule: a given title stays, an empty one becomes 选择文件夹.
    EXPECT_EQ(FolderDialogTitle("请您选择目录").utf8_string(), "请您选择目录");
    EXPECT_EQ(FolderDialogTitle("").utf8_string(), "选择文件夹");
}
