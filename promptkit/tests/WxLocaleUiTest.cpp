// The toolkit's own texts in Chinese whatever the system language: a stock button and the buttons
// of a real message box, read from the GTK widgets on a virtual display.
#include "uikit/WxLocale.h"

#include "support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include <filesystem>
#include <string>

namespace {

TEST(WxLocaleUiTest, StockButtonsAndMessageBoxesReadChinese)
{
    ASSERT_TRUE(Tamrovel::Ui::LoadWxChineseCatalog());
    // wx's own catalog.
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL).utf8_string(), "取消(&C)");
    EXPECT_EQ(wxGetStockLabel(wxID_YES).utf8_string(), "是(&Y)");

    wxFrame frame(nullptr, wxID_ANY, "frame");
    auto* ok = new wxButton(&frame, wxID_OK);
    auto* cancel = new wxButton(&frame, wxID_CANCEL);
    frame.Show();
    // GTK shows the mnemonic underlined, without its "_".
    EXPECT_EQ(Tamrovel::Test::ShownText(ok), "确定(O)");
    EXPECT_EQ(Tamrovel::Test::ShownText(cancel), "取消(C)");

    Tamrovel::Test::CMessageBoxClicker clicker(wxID_CANCEL, std::filesystem::path(SUITE_BINARY_DIR) / "screenshots" /
                                                                "ChineseMessageBox.png");
    wxMessageDialog box(&frame, wxString::FromUTF8("您确定取消操作吗？"), wxString::FromUTF8("提示"),
                        wxOK | wxCANCEL | wxICON_QUESTION);
    EXPECT_EQ(box.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(clicker.ButtonText(wxID_OK), "确定(O)");
    EXPECT_EQ(clicker.ButtonText(wxID_CANCEL), "取消(C)");
    EXPECT_TRUE(clicker.Shot());
}

TEST(WxLocaleUiTest, ACatalogReadOnItsOwnThreadTranslatesOnceInstalled)
{
    wxTranslations::Set(nullptr);
    Tamrovel::Ui::BeginProgramLocale();
    ASSERT_TRUE(Tamrovel::Ui::InstallProgramLocale());
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL).utf8_string(), "取消(&C)");
    const wxTranslations* installed = wxTranslations::Get();
    // A second Install, as the frame's after the program's, keeps what the first put in place.
    EXPECT_TRUE(Tamrovel::Ui::InstallProgramLocale());
    EXPECT_EQ(wxTranslations::Get(), installed);
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
