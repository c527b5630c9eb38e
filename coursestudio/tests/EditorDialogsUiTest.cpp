// The editor's small dialogs on a virtual display: the video choice, the table properties and
// the one-line text entry, driven through their controls.

#include "coursestudio/windows/InputTextDlg.h"
#include "coursestudio/windows/InsertVideoDlg.h"
#include "coursestudio/windows/TablePropertyDlg.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace Tamrovel::Test;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

template <typename T>
T* Control(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

TEST(EditorDialogsUiTest, VideoChoiceFollowsTheEditsAndTheBoxes)
{
    CInsertVideoDlg dialog(nullptr);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CInsertVideoDlg::IDC_URL)->GetValue(), "http://");
    EXPECT_TRUE(Control<wxRadioButton>(&dialog, CInsertVideoDlg::IDC_UPLOAD)->GetValue());
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strPath, "");
    EXPECT_TRUE(dialog.m_bAutoPlay);
    EXPECT_TRUE(dialog.m_bShowControls);

    // Typing an address chooses the Internet source; a cleared box gives false.
    Control<wxTextCtrl>(&dialog, CInsertVideoDlg::IDC_URL)->SetValue("http://host/a.wmv");
    EXPECT_TRUE(Control<wxRadioButton>(&dialog, CInsertVideoDlg::IDC_INTERNET)->GetValue());
    Control<wxCheckBox>(&dialog, CInsertVideoDlg::IDC_AUTOPLAY)->SetValue(false);
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strPath, "http://host/a.wmv");
    EXPECT_FALSE(dialog.m_bAutoPlay);
    EXPECT_TRUE(dialog.m_bShowControls);
}

TEST(EditorDialogsUiTest, TableCountsMustBeWholeNumbers)
{
    CTablePropertyDlg dialog(nullptr);
    ASSERT_TRUE(dialog.TransferDataToWindow());
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CTablePropertyDlg::IDC_WIDTH)->GetValue(), "50%");
    Control<wxTextCtrl>(&dialog, CTablePropertyDlg::IDC_ROWS)->SetValue("3");
    Control<wxTextCtrl>(&dialog, CTablePropertyDlg::IDC_BACK_COLOR)->SetValue("#FF0000");
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_nRows, 3);
    EXPECT_EQ(dialog.m_nColumns, 2);
    EXPECT_EQ(dialog.m_strBackColor, "#FF0000");

    Control<wxTextCtrl>(&dialog, CTablePropertyDlg::IDC_COLUMNS)->SetValue("two");
    CDialogHook hook(wxID_OK);
    EXPECT_FALSE(dialog.TransferDataFromWindow());
    EXPECT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(dialog.m_nColumns, 2);
}

TEST(EditorDialogsUiTest, InputTextShowsItsLabelAndReturnsTheText)
{
    CInputTextDlg dialog(nullptr);
    dialog.m_strLabel = "请您输入滚动文字";
    ASSERT_TRUE(dialog.TransferDataToWindow());
    EXPECT_EQ(Control<wxStaticText>(&dialog, CInputTextDlg::IDC_LABEL)->GetLabel().utf8_string(), "请您输入滚动文字");
    Control<wxTextCtrl>(&dialog, CInputTextDlg::IDC_TEXT)->SetValue(wxString::FromUTF8("欢迎"));
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strText, "欢迎");
}

}  // namespace
