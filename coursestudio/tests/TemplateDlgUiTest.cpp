// The template dialogs and the download command against the course server: the list with its
// previews, a template without preview, an empty list, an unreachable server, and a download
// through WebFetch that updates an installed template: the user's copy, over the installation's.

#include "coursestudio/windows/DownloadTemplateDlg.h"
#include "coursestudio/windows/SetTemplateDlg.h"
#include "coursestudio/windows/TemplateCommands.h"
#include "coursestudio/windows/TemplatePicture.h"
#include "coursestudio/windows/TemplatePreviewDlg.h"
#include "coursestore/SiteTemplates.h"

#include "coursestore/tests/support/SessionKit.h"
#include "coursestore/tests/support/TempCourse.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <fstream>

namespace fs = std::filesystem;
using Tamrovel::Dialog::MFC::IDCANCEL;
using Tamrovel::Dialog::MFC::IDOK;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

// Screenshots go into a folder under the suite's build directory, which the build passes in as
// SUITE_BINARY_DIR.
const fs::path kScreenshots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// Each test gets a fresh CSessionKit, and the dialogs work against its server, its system data and
// its AppInfo.
class TemplateDlgUiTest : public ::testing::Test {
protected:
    // The server offers the shipped template (with a marker file) and one without a preview.
    void OfferTemplates()
    {
        // The two folders made under www/Templates are the two entries the download dialog is
        // expected to list.
        const fs::path www = kit.Server().DataDir() / "www" / "Templates";
        fs::create_directories(www);
        fs::copy(kit.SysData() / "Templates" / CSessionKit::Template, www / CSessionKit::Template,
                 fs::copy_options::recursive);
        // The marker exists only in the server's copy, so finding it in the user's folder later
        // shows the files came from the download and not from the shipped template.
        std::ofstream(www / CSessionKit::Template / "marker.txt") << "from the server";
        // This template has one page and no Preview.jpg, so selecting it makes the preview fail.
        fs::create_directories(www / "素雅" / "eht" / "htm");
        std::ofstream(www / "素雅" / "eht" / "htm" / "通用页面.htm") << "<html></html>";
    }

    CSessionKit kit;
};

TEST_F(TemplateDlgUiTest, TheDownloadDialogListsTheServersTemplatesWithPreviews)
{
    OfferTemplates();
    bool shown = false;
    // Message boxes get OK. The download dialog is driven from CallAfter once its modal loop runs,
    // and returning wxID_NONE leaves it open for that code to end.
    Tamrovel::Test::CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* download = dynamic_cast<CDownloadTemplateDlg*>(dialog);
        if (!download)
            return static_cast<int>(wxID_OK);
        download->CallAfter([&, download] {
            shown = true;
            // The list holds the shipped template and 素雅, with the shipped one selected first, and
            // its preview loads.
            ASSERT_EQ(download->List().GetCount(), 2u);
            EXPECT_EQ(download->List().GetStringSelection().utf8_string(), CSessionKit::Template);
            EXPECT_TRUE(download->Picture().HasPicture());
            // A short pump lets the picture paint before the screenshot is taken.
            Tamrovel::Test::PumpEvents(std::chrono::milliseconds(100));
            Tamrovel::Test::SaveWindowScreenshot(download, kScreenshots / "DownloadTemplateDlg.png");
            // A template without preview: the message, the old picture kept, the list usable.
            download->List().SetSelection(1);
            download->OnSelectTemplate();
            EXPECT_TRUE(download->Picture().HasPicture());
            // OK ends the modal loop with 素雅 still selected, which is why m_strName is 素雅.
            Tamrovel::Test::Click(download, wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    CDownloadTemplateDlg dialog(nullptr, kit.AppInfo());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog.m_strName, "素雅");
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "获取预览图失败！");
    EXPECT_EQ(hook.messages[0].caption, "错误");
}

TEST_F(TemplateDlgUiTest, AnEmptyListOrAnUnreachableServerKeepsTheDialogClosed)
{
    bool shown = false;
    // Any dialog that reached the screen would set shown, so both cases must end with IDCANCEL
    // from an error message alone.
    Tamrovel::Test::CDialogHook hook(wxID_OK, [&](wxDialog*) {
        shown = true;
        return static_cast<int>(wxID_CANCEL);
    });
    {
        // Without OfferTemplates the server has no templates, which gives the 暂无模板 message.
        CDownloadTemplateDlg dialog(nullptr, kit.AppInfo());
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // With the server stopped, the text depends on how the request fails, so only its caption and
    // that it is not empty are checked.
    kit.StopServer();
    {
        CDownloadTemplateDlg dialog(nullptr, kit.AppInfo());
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_FALSE(shown);
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[0].text, "对不起，服务器暂无模板！");
    EXPECT_EQ(hook.messages[0].caption, "错误");
    EXPECT_FALSE(hook.messages[1].text.empty());
    EXPECT_EQ(hook.messages[1].caption, "错误");
}

TEST_F(TemplateDlgUiTest, DownloadingUpdatesAnInstalledTemplateThroughWebFetch)
{
    OfferTemplates();
    // The command runs WebFetch from the kit's program folder, so the built tool is linked in
    // there.
    fs::create_symlink(fs::path(SUITE_PROGRAM_DIR) / "WebFetch", kit.ProgramFolder() / "WebFetch");
    const fs::path shipped = kit.SysData() / "Templates" / CSessionKit::Template;
    // A snapshot of the whole system data tree, compared after the download to show nothing was
    // written beside the programs.
    const auto before = ReadTree(kit.SysData());
    // The installation's template stays as shipped; the user's copy takes its place for this user.
    const fs::path installed = kit.AppInfo().GetUserTemplatesFolder() / CSessionKit::Template;
    {
        // Yes accepts the question that the template already exists, and OK is clicked with the
        // first entry, the shipped template, selected.
        Tamrovel::Test::CDialogHook hook(wxID_YES, [&](wxDialog* dialog) {
            auto* download = dynamic_cast<CDownloadTemplateDlg*>(dialog);
            if (!download)
                return static_cast<int>(wxID_NONE);
            download->CallAfter([download] { Tamrovel::Test::Click(download, wxID_OK); });
            return static_cast<int>(wxID_NONE);
        });
        EXPECT_TRUE(RunDownloadTemplateCommand(nullptr, kit.AppInfo()));
        // The overwrite question must be the only message; on failure the last message's text is
        // printed.
        ASSERT_EQ(hook.messages.size(), 1u) << hook.messages.back().text;
        EXPECT_EQ(hook.messages[0].text, "简约蓝已经存在，是否继续更新？");
        EXPECT_TRUE(fs::is_regular_file(installed / "marker.txt"));
        EXPECT_TRUE(fs::is_regular_file(installed / "Preview.jpg"));
        EXPECT_EQ(ReadTree(kit.SysData()), before) << "nothing written beside the programs";
        // The template is now looked up in the user's folder, which is a different path from the
        // shipped one.
        EXPECT_EQ(kit.AppInfo().GetSiteTemplates().GetTemplateFolder(CSessionKit::Template), installed);
        EXPECT_NE(installed, shipped);
    }

    // A server gone before the download: WebFetch's reason is reported.
    Tamrovel::Test::CDialogHook failing(wxID_YES, [&](wxDialog* dialog) {
        auto* download = dynamic_cast<CDownloadTemplateDlg*>(dialog);
        if (!download)
            return static_cast<int>(wxID_NONE);
        // The server is stopped after the dialog has its list but before OK, so the failure comes
        // from the download itself.
        download->CallAfter([&, download] {
            kit.StopServer();
            Tamrovel::Test::Click(download, wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_FALSE(RunDownloadTemplateCommand(nullptr, kit.AppInfo()));
    // The messages are the overwrite question and then the failure, whose text is checked as a
    // prefix with rfind at position 0.
    ASSERT_EQ(failing.messages.size(), 2u);
    EXPECT_EQ(failing.messages[1].text.rfind("下载模板失败：下载失败", 0), 0u) << failing.messages[1].text;
    // The user's copy from the first download is still there after the failed one.
    EXPECT_TRUE(fs::is_regular_file(installed / "marker.txt"));
}

TEST_F(TemplateDlgUiTest, TheSetTemplateAndPreviewDialogs)
{
    const fs::path templates = kit.SysData() / "Templates";
    {
        // A name that is no longer installed falls back to the first entry, which has a preview.
        CSetTemplateDlg dialog(nullptr, CSiteTemplates(templates), "已删除的模板");
        EXPECT_EQ(dialog.Templates().GetSelection(), 0);
        EXPECT_TRUE(dialog.Picture().HasPicture());
    }
    // An empty folder still counts as a template and can be selected, but it has no picture.
    fs::create_directories(templates / "朴素");
    {
        CSetTemplateDlg dialog(nullptr, CSiteTemplates(templates), "朴素");
        EXPECT_EQ(dialog.Templates().GetStringSelection().utf8_string(), "朴素");
        EXPECT_FALSE(dialog.Picture().HasPicture());
    }
    CTemplatePreviewDlg preview(nullptr, CSiteTemplates(templates).GetPreviewPath(CSessionKit::Template));
    EXPECT_TRUE(preview.Picture().HasPicture());
}

// The preview has nothing but its picture: Esc closes it, as it closes every dialog.
TEST_F(TemplateDlgUiTest, EscClosesThePreview)
{
    bool pressed = false;
    Tamrovel::Test::CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        dialog->CallAfter([dialog, &pressed] {
            // The key goes to the window that has the focus, which the window manager gives the
            // dialog once it is shown.
            Tamrovel::Test::PumpUntilShownOnScreen(dialog, dialog->GetSize());
            // The Esc key is sent only once the dialog is active, waiting up to ten seconds for
            // that.
            Tamrovel::Test::PumpUntil([dialog] { return dialog->IsActive(); }, std::chrono::seconds(10));
            wxUIActionSimulator().Char(WXK_ESCAPE);
            pressed = true;
            // If Esc does not end the loop within five seconds, EndModal with wxID_OK keeps the
            // test from hanging and makes the check below fail instead.
            if (!Tamrovel::Test::PumpUntil([dialog] { return !dialog->IsModal(); }, std::chrono::seconds(5)))
                dialog->EndModal(wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    CTemplatePreviewDlg preview(nullptr,
                                CSiteTemplates(kit.SysData() / "Templates").GetPreviewPath(CSessionKit::Template));
    // Closing by Esc is expected to end the dialog as wxID_CANCEL.
    EXPECT_EQ(preview.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(pressed);
}

}  // namespace
