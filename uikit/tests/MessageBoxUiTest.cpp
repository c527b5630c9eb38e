// The one message box: each icon and set of buttons becomes the box's style, and each button the
// user can choose comes back as its answer.

#include "uikit/MessageBox.h"
#include "uikit/WxLocale.h"

#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

using namespace Tamrovel;

int main(int argc, char** argv)
{
    return Test::RunUiTests(argc, argv);
}

TEST(MessageBoxUiTest, IconsAndButtonsBecomeTheBoxAndItsAnswer)
{
    constexpr long kIcons = wxICON_INFORMATION | wxICON_EXCLAMATION | wxICON_ERROR | wxICON_QUESTION;
    const struct {
        MessageIcon icon;
        MessageButtons buttons;
        int clicked;
        long style;
        MessageAnswer answer;
    } cases[] = {
        {MessageIcon::Information, MessageButtons::Ok, wxID_CANCEL, wxOK | wxICON_INFORMATION, MessageAnswer::Ok},
        {MessageIcon::Warning, MessageButtons::OkCancel, wxID_OK, wxOK | wxCANCEL | wxICON_EXCLAMATION, MessageAnswer::Ok},
        {MessageIcon::Warning, MessageButtons::OkCancel, wxID_CANCEL, wxOK | wxCANCEL | wxICON_EXCLAMATION,
         MessageAnswer::Cancel},
        {MessageIcon::Error, MessageButtons::RetryCancel, wxID_OK, wxOK | wxCANCEL | wxICON_ERROR, MessageAnswer::Retry},
        {MessageIcon::Error, MessageButtons::RetryCancel, wxID_CANCEL, wxOK | wxCANCEL | wxICON_ERROR,
         MessageAnswer::Cancel},
        {MessageIcon::Question, MessageButtons::YesNo, wxID_YES, wxYES_NO | wxICON_QUESTION, MessageAnswer::Yes},
        {MessageIcon::Question, MessageButtons::YesNo, wxID_NO, wxYES_NO | wxICON_QUESTION, MessageAnswer::No},
        {MessageIcon::None, MessageButtons::YesNoCancel, wxID_CANCEL, wxYES_NO | wxCANCEL, MessageAnswer::Cancel},
        {MessageIcon::None, MessageButtons::YesNoCancel, wxID_NO, wxYES_NO | wxCANCEL, MessageAnswer::No},
    };
    for (const auto& c : cases) {
        Tamrovel::Test::CDialogHook hook(c.clicked);
        EXPECT_EQ(Ui::ShowMessage(nullptr, {"课程已导出", "提示", c.icon}, c.buttons), c.answer) << c.style;
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, "课程已导出");
        EXPECT_EQ(hook.messages[0].caption, "提示");
        const long shown = hook.messages[0].style & (kIcons | wxOK | wxCANCEL | wxYES_NO);
        EXPECT_EQ(shown, c.style);
    }
}

// Each kind of message shows its icon beside the text, and the buttons keep their own size at the
// bottom of the box rather than stretching across it.
TEST(MessageBoxUiTest, EachKindShowsItsIconAndButtonsOfTheirOwnSize)
{
    const std::filesystem::path shots = std::filesystem::path(SUITE_BINARY_DIR) / "screenshots";
    const struct {
        MessageIcon icon;
        MessageButtons buttons;
        const char* name;
    } kinds[] = {
        {MessageIcon::Error, MessageButtons::Ok, "Error"},
        {MessageIcon::Warning, MessageButtons::Ok, "Warning"},
        {MessageIcon::Information, MessageButtons::Ok, "Information"},
        {MessageIcon::Question, MessageButtons::YesNo, "Question"},
    };
    for (const auto& kind : kinds) {
        const int answer = kind.buttons == MessageButtons::Ok ? wxID_OK : wxID_YES;
        Tamrovel::Test::CMessageBoxClicker clicker(answer, shots / (std::string("MessageBox") + kind.name + ".png"));
        Ui::ShowMessage(nullptr, {"对不起，无法打开课程文件！", "提示", kind.icon}, kind.buttons);
        ASSERT_TRUE(clicker.Answered()) << kind.name;
        EXPECT_TRUE(clicker.Shot()) << kind.name;
        EXPECT_GE(clicker.IconSize().x, 32) << kind.name;
        EXPECT_GE(clicker.IconSize().y, 32) << kind.name;
        const int button = clicker.ButtonWidth(answer);
        EXPECT_GT(button, 0) << kind.name;
        EXPECT_LT(button * 2, clicker.BoxWidth()) << kind.name << " button " << button << " box " << clicker.BoxWidth();
    }
}

// Every button of a box shows its key as the desktop draws a mnemonic, Cancel beside Retry too.
TEST(MessageBoxUiTest, EveryButtonShowsItsKey)
{
    ASSERT_TRUE(Ui::LoadWxChineseCatalog());
    const std::filesystem::path shots = std::filesystem::path(SUITE_BINARY_DIR) / "screenshots";
    const struct {
        MessageButtons buttons;
        const char* name;
        std::vector<std::pair<int, std::string>> shown;
    } sets[] = {
        {MessageButtons::RetryCancel, "RetryCancel", {{wxID_OK, "重试(R)"}, {wxID_CANCEL, "取消(C)"}}},
        {MessageButtons::OkCancel, "OkCancel", {{wxID_OK, "确定(O)"}, {wxID_CANCEL, "取消(C)"}}},
        {MessageButtons::YesNoCancel, "YesNoCancel", {{wxID_YES, "是(Y)"}, {wxID_NO, "否(N)"}, {wxID_CANCEL, "取消(C)"}}},
    };
    for (const auto& set : sets) {
        Tamrovel::Test::CMessageBoxClicker clicker(wxID_CANCEL,
                                                   shots / (std::string("MessageBoxKeys") + set.name + ".png"));
        EXPECT_EQ(Ui::ShowMessage(nullptr, {"连接服务器失败！", "错误", MessageIcon::Error}, set.buttons),
                  MessageAnswer::Cancel)
            << set.name;
        ASSERT_TRUE(clicker.Answered()) << set.name;
        for (const auto& [id, text] : set.shown)
            EXPECT_EQ(clicker.ButtonText(id), text) << set.name;
    }
}

// A box left without a button, by Escape or by the window manager's close box, answers Cancel; a
// question of Yes and No is never taken as Yes.
TEST(MessageBoxUiTest, ABoxLeftWithoutAButtonAnswersCancel)
{
    using Tamrovel::Test::CMessageBoxClicker;
    for (const int how : {CMessageBoxClicker::kEscapeKey, CMessageBoxClicker::kCloseBox}) {
        for (const MessageButtons buttons :
             {MessageButtons::YesNo, MessageButtons::OkCancel, MessageButtons::YesNoCancel}) {
            SCOPED_TRACE(::testing::Message() << how << " " << static_cast<int>(buttons));
            CMessageBoxClicker clicker(how);
            EXPECT_EQ(Ui::ShowMessage(nullptr, {"要删除这些文件吗？", "提示", MessageIcon::Question}, buttons),
                      MessageAnswer::Cancel);
            EXPECT_TRUE(clicker.Answered());
        }
    }
}

// Enter presses Yes unless the question asks for No as its default, where Yes would write over what
// is the user's.
TEST(MessageBoxUiTest, AQuestionCanMakeNoItsDefault)
{
    for (const bool noByDefault : {false, true}) {
        Tamrovel::Test::CMessageBoxClicker clicker(wxID_NO);
        Message question{"您确定要合成到这个文件夹吗？", "提示", MessageIcon::Question};
        question.noByDefault = noByDefault;
        EXPECT_EQ(Ui::ShowMessage(nullptr, question, MessageButtons::YesNo), MessageAnswer::No);
        ASSERT_TRUE(clicker.Answered());
        EXPECT_EQ(clicker.DefaultButton(), noByDefault ? wxID_NO : wxID_YES) << noByDefault;
    }
}
