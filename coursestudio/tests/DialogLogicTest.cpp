/*
 * Tests the logic objects behind the server address, change password, options and startup dialogs,
 * with no window involved. Each test sets a dialog's public fields or passes typed text, then
 * calls OnOK, Preset and Store, or the tab and row methods. It then compares the returned
 * DialogMessage and the fields left behind. A DialogMessage is false when there is nothing to
 * show, so EXPECT_FALSE(dialog.OnOK()) means the dialog accepted. The options test round-trips
 * through a temporary settings folder, so Store must write back to the place Preset read from.
 */
#include "coursestudio/ChangePasswordDlgLogic.h"
#include "coursestudio/OptionsDlgLogic.h"
#include "coursestudio/ServerAddressDlgLogic.h"
#include "coursestudio/StartupDlgLogic.h"
#include "support/StudioFolder.h"

#include <gtest/gtest.h>

TEST(ServerAddressDlgLogicTest, ChecksAndCleansTheAddress)
{
    struct Case {
        const char* typed;
        const char* message;
        Tamrovel::MessageIcon icon;
        const char* stored;
    };
    const Case cases[] = {
        {"  HTTP://Course.Example.CN:8080/Tvk  ", "", Tamrovel::MessageIcon::None, "http://course.example.cn:8080/tvk"},
        {"http://127.0.0.1", "", Tamrovel::MessageIcon::None, "http://127.0.0.1"},
        {"", "请您填写服务器地址！", Tamrovel::MessageIcon::Information, "http://"},
        {" \t ", "请您填写服务器地址！", Tamrovel::MessageIcon::Information, "http://"},
        {"https://course.example.cn", "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。",
         Tamrovel::MessageIcon::Warning, "http://"},
        {"http:/", "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。", Tamrovel::MessageIcon::Warning,
         "http://"},
        {"http://服务器.中国", "", Tamrovel::MessageIcon::None, "http://服务器.中国"},
        // No host: the preset alone, a path or a port straight after the scheme.
        {"http://", "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。", Tamrovel::MessageIcon::Warning,
         "http://"},
        {" HTTP:// ", "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。", Tamrovel::MessageIcon::Warning,
         "http://"},
        {"http:///ISAPI", "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。", Tamrovel::MessageIcon::Warning,
         "http://"},
        {"http://:8080", "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。", Tamrovel::MessageIcon::Warning,
         "http://"},
        {"http:// course.cn", "您输入的服务器地址格式不正确，如有疑问，请您向管理员咨询。",
         Tamrovel::MessageIcon::Warning, "http://"},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so a value stored by one case cannot pass for the next
        // case's result.
        CServerAddressDlgLogic dialog;
        const DialogMessage message = dialog.OnOK(c.typed);
        EXPECT_EQ(message.text, c.message) << c.typed;
        EXPECT_EQ(message.icon, c.icon) << c.typed;
        // The caption is checked only when there is a message, because an accepted address yields
        // an empty one.
        if (message) {
            EXPECT_EQ(message.caption, "提示");
        }
        EXPECT_EQ(dialog.m_strServerURL, c.stored) << c.typed;
    }
}

TEST(ChangePasswordDlgLogicTest, ChecksInOrderWithoutShowingPasswords)
{
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* confirm;
        const char* message;
        int focus;
        const char* confirmAfter;
    };
    // Rows follow the check order: old, new, confirm, match, length, characters, and only the
    // first failure is reported. A missing or mismatched confirmation clears the confirm field,
    // while length and character failures keep it. Length counts CP936 bytes, so 砚湖 (4 bytes) is
    // too short and 砚湖课 (6 bytes) passes. The emoji has no CP936 form and is refused.
    const Case cases[] = {
        {"", "", "", "请您填写原密码！", 1126, ""},
        {"old123", "", "x", "请您填写新密码！", 1127, "x"},
        {"old123", "secret1", "", "请您填写确认新密码！", 1128, ""},
        {"old123", "secret1", "secret2", "两次输入密码不一致，请您重新输入！", 1128, ""},
        {"old123", "five5", "five5", "为了保障您的课程的安全，密码不得低于6位!", 1127, "five5"},
        {"old123", "six666", "six666", "", 0, "six666"},
        // Two CP936 bytes a character: two characters are four bytes, three are six.
        {"old123", "砚湖", "砚湖", "为了保障您的课程的安全，密码不得低于6位!", 1127, "砚湖"},
        {"old123", "砚湖课", "砚湖课", "", 0, "砚湖课"},
        {"old123", "secret😀", "secret😀", "新密码中含有不能使用的字符，请您重新输入！", 1127, "secret😀"},
    };
    for (const Case& c : cases) {
        CChangePasswordDlgLogic dialog;
        dialog.m_strOldPassword = c.oldPassword;
        dialog.m_strNewPassword = c.newPassword;
        dialog.m_strConfirmPassword = c.confirm;
        const DialogMessage message = dialog.OnOK();
        EXPECT_EQ(message.text, c.message) << c.newPassword;
        EXPECT_EQ(message.FocusId, c.focus) << c.newPassword;
        EXPECT_EQ(dialog.m_strConfirmPassword, c.confirmAfter) << c.newPassword;
        if (message) {
            EXPECT_EQ(message.caption, "提示");
            EXPECT_EQ(message.icon, Tamrovel::MessageIcon::Information);
            // No message may quote a password. Empty ones are skipped because find("") returns 0
            // and would always fail.
            for (const char* secret : {c.oldPassword, c.newPassword, c.confirm}) {
                if (*secret) {
                    EXPECT_EQ(message.text.find(secret), std::string::npos) << secret;
                }
            }
        }
    }
}

TEST(ChangePasswordDlgLogicTest, EditsHoldTwentyCp936Bytes)
{
    // Cuts at 20 CP936 bytes without splitting a character: "1" plus nine two-byte characters is
    // 19 bytes, and the next character would make 21, so it is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"12345678901234567890", "12345678901234567890"},
        {"123456789012345678901", "12345678901234567890"},
        {"1砚湖课程开发系统课程网站开发", "1砚湖课程开发系统课"},
        {"", ""},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(CChangePasswordDlgLogic::LimitPassword(typed), kept) << typed;
    EXPECT_EQ(CChangePasswordDlgLogic().m_strPrompt, "请您输入原密码和新密码。");
}

TEST(OptionsDlgLogicTest, PresetsFromAndStoresToTheSettings)
{
    struct Case {
        const char* ini;
        int startup;
        bool query;
    };
    // An empty settings file gives the defaults, showing the startup dialog and asking about HTML;
    // the second row turns both off.
    const Case cases[] = {
        {"", COptionsDlgLogic::StartupShowDialog, true},
        {"[SysInfo]\r\nShowStartupDlg=0\r\nQueryUserSaveOfficeAsHtml=0\r\n", COptionsDlgLogic::StartupLoadLast, false},
    };
    for (const Case& c : cases) {
        CStudioFolder folder;
        folder.WriteIni(c.ini);
        COptionsDlgLogic dialog;
        // Starts at -1, so a matching value after Preset proves Preset set it.
        EXPECT_EQ(dialog.m_nStartup, -1);
        dialog.Preset(folder.Settings());
        EXPECT_EQ(dialog.m_nStartup, c.startup) << c.ini;
        EXPECT_EQ(dialog.m_bQueryOfficeAsHtml, c.query) << c.ini;

        // The other choice is stored on OK.
        dialog.m_nStartup = 1 - dialog.m_nStartup;
        dialog.m_bQueryOfficeAsHtml = !dialog.m_bQueryOfficeAsHtml;
        // Store writes into this copy; rereading the folder below checks the choice reached the
        // file, not only memory.
        CAppInfo settings = folder.Settings();
        dialog.Store(settings);
        const CAppInfo reread = folder.Settings();
        EXPECT_EQ(reread.GetShowStartupDlg(), dialog.m_nStartup == COptionsDlgLogic::StartupShowDialog);
        EXPECT_EQ(reread.GetQueryUserSaveOfficeAsHtml(), !c.query);
    }
}

TEST(StartupDlgLogicTest, TabsRowsAndOk)
{
    // With no recent courses the new-course choice is selected, so OK stays enabled until the open
    // tab shows an empty list.
    CStartupDlgLogic empty({});
    EXPECT_TRUE(empty.IsOkEnabled()) << "the new-course item is selected";
    empty.ShowTab(CStartupDlgLogic::TabOpen);
    EXPECT_FALSE(empty.IsOkEnabled());
    const DialogMessage refused = empty.OnOK();
    EXPECT_EQ(refused.text, "请您选择要打开的课程！");
    EXPECT_EQ(refused.icon, Tamrovel::MessageIcon::Information);
    empty.ShowTab(5);
    EXPECT_EQ(empty.CurrentTab(), CStartupDlgLogic::TabOpen) << "another tab value changes nothing";
    // Browsing opens the chosen file directly, whatever the row list holds.
    empty.OnBrowse("/c/课程/X.ktp");
    EXPECT_FALSE(empty.m_bNewCourse);
    EXPECT_EQ(empty.m_strCoursePath, "/c/课程/X.ktp");

    // Each row is named by its file stem and folder. The second path's ".old" extension is
    // replaced by ".ktp" when that row is opened.
    CStartupDlgLogic dialog({"/d/课程/A/A.ktp", "/d/课程/B/B.old"});
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[0].Course, "A");
    EXPECT_EQ(dialog.Rows()[0].Folder, "/d/课程/A");
    EXPECT_EQ(dialog.SelectedRow(), 0);
    dialog.ShowTab(CStartupDlgLogic::TabOpen);
    EXPECT_TRUE(dialog.IsOkEnabled());
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_FALSE(dialog.m_bNewCourse);
    EXPECT_EQ(dialog.m_strCoursePath, "/d/课程/A/A.ktp");

    dialog.SelectRow(1);
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(dialog.m_strCoursePath, "/d/课程/B/B.ktp") << "looked for under the course extension";
    // -1 clears the selection, which disables OK on the open tab.
    dialog.SelectRow(-1);
    EXPECT_FALSE(dialog.IsOkEnabled());

    dialog.ShowTab(CStartupDlgLogic::TabNew);
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_TRUE(dialog.m_bNewCourse);
}
