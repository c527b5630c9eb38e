// The editor's small dialogs on a virtual display: the video choice, the table properties with
// their colour buttons and the one-line text entry, driven through their controls; every label of
// the editor's dialogs drawn without an "&".

#include "coursestudio/windows/InputTextDlg.h"
#include "coursestudio/windows/InsertVideoDlg.h"
#include "coursestudio/windows/TablePropertyDlg.h"
#include "htmlpane/LinkAddressDlg.h"

#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"
#include "promptkit/tests/support/ScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace Tamrovel::Test;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

// Screenshots go under the build's binary directory, named by the SUITE_BINARY_DIR macro.
const std::filesystem::path kScreenshots = std::filesystem::path(SUITE_BINARY_DIR) / "screenshots";

template <typename T>
T* Control(wxWindow* dialog, int id)
{
    // Finds a child by id and casts it; a missing control, or one of another type, gives nullptr.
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
    // wxTextCtrl::SetValue sends a text event, and the dialog answers it by selecting the Internet
    // source.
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
    // Filling the window first sets the defaults the later checks rely on: width "50%" and two
    // columns.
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
    // A non-number in the columns box fails the transfer. The hook records exactly one message,
    // and the column count keeps its last good value of 2.
    EXPECT_FALSE(dialog.TransferDataFromWindow());
    EXPECT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(dialog.m_nColumns, 2);
}

TEST(EditorDialogsUiTest, InputTextShowsItsLabelAndReturnsTheText)
{
    CInputTextDlg dialog(nullptr);
    dialog.m_strLabel = "请您输入滚动文字";
    ASSERT_TRUE(dialog.TransferDataToWindow());
    // utf8_string turns the wx label into UTF-8 so it can be compared with the dialog's UTF-8
    // field.
    EXPECT_EQ(Control<wxStaticText>(&dialog, CInputTextDlg::IDC_LABEL)->GetLabel().utf8_string(), "请您输入滚动文字");
    Control<wxTextCtrl>(&dialog, CInputTextDlg::IDC_TEXT)->SetValue(wxString::FromUTF8("欢迎"));
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strText, "欢迎");
}

// The colour buttons show the colour their lines name, at once when a line changes, and nothing
// over their face when it names none; a colour chosen with a button is written into its line.
TEST(EditorDialogsUiTest, TheTableColourButtonsShowTheColoursOfTheirLines)
{
    CTablePropertyDlg dialog(nullptr);
    dialog.m_strBorderColor = "#FF0000";
    ASSERT_TRUE(dialog.TransferDataToWindow());
    auto* border = Control<wxColourPickerCtrl>(&dialog, CTablePropertyDlg::IDC_PICK_BORDER);
    auto* back = Control<wxColourPickerCtrl>(&dialog, CTablePropertyDlg::IDC_PICK_BACK);
    ASSERT_NE(border, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(border->GetColour(), wxColour(255, 0, 0));
    // An empty back colour line leaves that picker fully transparent instead of showing any
    // colour.
    EXPECT_EQ(back->GetColour().Alpha(), wxALPHA_TRANSPARENT);

    auto* backLine = Control<wxTextCtrl>(&dialog, CTablePropertyDlg::IDC_BACK_COLOR);
    struct Case {
        const char* typed;
        wxColour shown;
    };
    // Hex with or without "#", in either case, and colour names are all shown. Text naming no
    // colour, or empty text, shows NoColour. Surrounding spaces are ignored for display.
    for (const Case& c : {Case{"ffff99", wxColour(255, 255, 153)}, Case{"#0000ff", wxColour(0, 0, 255)},
                          Case{"blue", wxColour(0, 0, 255)}, Case{"不是颜色", CTablePropertyDlg::NoColour()},
                          Case{"", CTablePropertyDlg::NoColour()}, Case{" #008000 ", wxColour(0, 128, 0)}}) {
        backLine->SetValue(wxString::FromUTF8(c.typed));
        EXPECT_EQ(back->GetColour(), c.shown) << c.typed;
    }

    // The pick event is sent by hand; the dialog answers it by writing the colour into the border
    // line as "#000080".
    wxColourPickerEvent chosen(border, CTablePropertyDlg::IDC_PICK_BORDER, wxColour(0, 0, 128));
    border->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, CTablePropertyDlg::IDC_BORDER_COLOR)->GetValue(), "#000080");
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(dialog.m_strBorderColor, "#000080");
    // The stored line keeps its spaces; only the button's display ignored them.
    EXPECT_EQ(dialog.m_strBackColor, " #008000 ");

    // On the screen the buttons are drawn in those colours.
    dialog.Show();
    ASSERT_TRUE(PumpUntilShownOnScreen(&dialog, dialog.GetSize()));
    // Extra time lets the buttons finish drawing before their pixels are read.
    PumpEvents(std::chrono::milliseconds(800));
    EXPECT_TRUE(SaveWindowScreenshot(&dialog, kScreenshots / "EditorTableDialog.png"));
    // Samples the middle of a button, where its face colour is drawn.
    const auto centre = [](wxWindow* window) {
        const wxRect r = window->GetScreenRect();
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    };
    EXPECT_EQ(ScreenColour(centre(border)), wxColour(0, 0, 128));
    EXPECT_EQ(ScreenColour(centre(back)), wxColour(0, 128, 0));
    dialog.Hide();
}

// Each label of the editor's dialogs, and of the pane's link dialog, shows its mnemonic as an
// underlined letter: GTK draws no "&".
TEST(EditorDialogsUiTest, NoLabelOfTheEditorsDialogsShowsAnAmpersand)
{
    const std::vector<std::pair<const char*, std::function<wxDialog*()>>> dialogs = {
        {"插入视频文件", [] { return new CInsertVideoDlg(nullptr); }},
        {"表格属性", [] { return new CTablePropertyDlg(nullptr); }},
        {"输入信息",
         [] {
             auto* input = new CInputTextDlg(nullptr);
             input->m_strLabel = "请您输入滚动文字";
             return input;
         }},
        {"超级链接", [] { return new Tamrovel::Control::MFC::CLinkAddressDlg(nullptr, ""); }},
    };
    for (const auto& [title, make] : dialogs) {
        // Each dialog is freed with Destroy, as wxWidgets top-level windows are. The unique_ptr
        // does this even when an ASSERT leaves the loop early.
        std::unique_ptr<wxDialog, void (*)(wxDialog*)> dialog(make(), [](wxDialog* d) { d->Destroy(); });
        // The input dialog's label reaches its control only through this transfer.
        dialog->TransferDataToWindow();
        dialog->Show();
        ASSERT_TRUE(PumpUntilShownOnScreen(dialog.get(), dialog->GetSize())) << title;
        EXPECT_EQ(dialog->GetTitle().utf8_string(), title);
        const std::vector<std::string> shown = ShownAmpersands(dialog.get());
        // gtest evaluates the streamed text only when the check fails, so front() runs only when
        // the list holds an ampersand.
        EXPECT_TRUE(shown.empty()) << title << ": " << shown.front();
        dialog->Hide();
    }
}

}  // namespace
