// 导入 on a page section of the sample course, walked as a teacher does it on CourseStudio's frame:
// a right click on the section, 导入(I) from its menu with the key, the export folder typed into
// the folder dialog, then the question the import asks: 否 leaves the page and its picture as they
// were; 是 copies the export over the section's folder, the picture staying beside the new page.
// 导出 of a section with a link in it tells its end once, under the export's own box title.
#include "support/StudioSteps.h"
#include "support/StudioUiKit.h"

#include "coursestore/tests/support/TempCourse.h"
#include "coursestudio/windows/BookShowView.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestore/CourseSession.h"
#include "foundation/Text.h"
#include "promptkit/SelectFolderDlg.h"
#include "uikit/WxLocale.h"

#include "../../htmlpane/tests/support/UiTestApp.h"
#include "../../promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <map>

namespace fs = std::filesystem;
using namespace Tamrovel::Test;
using namespace std::chrono_literals;

namespace {

const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";
// 课程简介, a page of the sample course.
constexpr int kPageSection = 4;

// A picture of one colour, as a PNG file.
void WritePicture(const fs::path& path, const wxColour& colour)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(120, 60);
    picture.SetRGB(wxRect(0, 0, 120, 60), colour.Red(), colour.Green(), colour.Blue());
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG));
}

class SectionImportUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path nodeResource = kit.Project().parent_path() / "Data" / "Courseware" / "NodeResource";
        section = nodeResource / ("N" + std::to_string(kPageSection));
        // The teacher's page with its picture.
        WritePicture(section / "res" / "校徽.png", *wxBLUE);
        WriteBytes(
            section / "Content.htm",
            "<html><head><meta charset=\"utf-8\"></head><body><p>老师的页面</p><img src=\"res/校徽.png\"></body></html>");
        // An exported page with a picture of its own.
        WriteBytes(exportFolder / "NodeInfo.tni", Tamrovel::ToCp936("0,14,导出的页面,0,N14\\Content.htm,0,-1,-1\r\n"));
        WritePicture(exportFolder / "0" / "res" / "导出.png", *wxRED);
        WriteBytes(
            exportFolder / "0" / "Content.htm",
            "<html><head><meta charset=\"utf-8\"></head><body><p>导出的页面</p><img src=\"res/导出.png\"></body></html>");

        CDialogHook none(wxID_OK, [](wxDialog* dialog) {
            ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
            return int(wxID_CANCEL);
        });
        // wx's own texts (the buttons 是 and 否) in Chinese, as the program's start reads them.
        Tamrovel::Ui::BeginProgramLocale();
        ASSERT_TRUE(kit.App().InitInstance({"-nologo", kit.Project().string()}));
        frame = kit.App().GetMainFrame();
        ASSERT_NE(frame, nullptr);
        tree = frame->GetBookTreeView();
        PumpUntil([] { return false; }, 300ms);
    }

    wxTreeItemId PageItem() const { return tree->GetTreeItem(tree->GetLogic().FindItemById(kPageSection)); }

    // Right click on the page section, 导入 by its key, the export folder typed into the folder
    // dialog and OK; the question answered by the clicker. The message boxes asked come back.
    std::vector<CDialogHook::Message> ImportWithTheMouse(const CMessageBoxClicker& question)
    {
        std::string folderDialog;
        CDialogHook hook(wxID_NONE, [&](wxDialog* dialog) {
            if (auto* chooser = dynamic_cast<Tamrovel::Dialog::MFC::CSelectFolderDlg*>(dialog)) {
                folderDialog = chooser->GetTitle().utf8_string();
                chooser->CallAfter([this, chooser] {
                    auto* path = static_cast<wxTextCtrl*>(
                        chooser->FindWindow(Tamrovel::Dialog::MFC::CSelectFolderDlg::IDC_PATH));
                    path->ChangeValue(wxString::FromUTF8(exportFolder.string()));
                    Click(chooser, wxID_OK);
                });
            }
            // The job's status box shows as it would.
            return int(wxID_NONE);
        });
        const CPopupMenuKey menu('i');
        wxRect rect;
        EXPECT_TRUE(tree->GetBoundingRect(PageItem(), rect, true));
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree->ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2)));
        PumpUntil([] { return false; }, 100ms);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        // The click's handler runs the menu, the dialogs and the import before it returns.
        PumpUntil([&] { return question.Answered() && !ShownJobBox("导入目录"); }, 60s);
        PumpUntil([] { return false; }, 300ms);
        EXPECT_TRUE(menu.Pressed());
        EXPECT_EQ(folderDialog, "选择文件夹");
        return hook.messages;
    }

    CStudioUiKit kit;
    fs::path section;
    fs::path exportFolder = kit.Project().parent_path().parent_path() / "导出的栏目";
    CMainFrame* frame = nullptr;
    CBookTreeView* tree = nullptr;
};

TEST_F(SectionImportUiTest, ImportIntoAPageAsksAndNoKeepsThePageWhileYesCopiesTheExportOverIt)
{
    // The teacher looks at the page first.
    tree->SelectItem(PageItem());
    ASSERT_TRUE(
        PumpUntil([&] { return tree->GetSelectedNode() && tree->GetSelectedNode()->GetId() == kPageSection; }, 5s));
    const auto before = ReadTree(section);
    const std::string path = kit.App().GetCourse()->GetDatabase().GetPath(kPageSection);

    auto asked = [&] {
        const CMessageBoxClicker no(wxID_NO, kShots / "SectionImportQuestion.png");
        auto messages = ImportWithTheMouse(no);
        EXPECT_TRUE(no.Shot());
        EXPECT_EQ(no.ButtonText(wxID_YES), "是(Y)");
        EXPECT_EQ(no.ButtonText(wxID_NO), "否(N)");
        return messages;
    }();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "该栏目已有内容，导入后其内容将被替换。是否继续？");
    EXPECT_EQ(asked[0].caption, "提示");
    EXPECT_TRUE(asked[0].style & wxYES_NO);
    EXPECT_TRUE(asked[0].style & wxICON_QUESTION);
    EXPECT_EQ(ReadTree(section), before);
    EXPECT_EQ(kit.App().GetCourse()->GetDatabase().GetPath(kPageSection), path);
    PumpUntil([] { return false; }, 1s);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "SectionImportRefused.png"));

    {
        const CMessageBoxClicker yes(wxID_YES);
        asked = ImportWithTheMouse(yes);
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "该栏目已有内容，导入后其内容将被替换。是否继续？");
    EXPECT_EQ(ReadTree(section), (std::map<std::string, std::string>{
                                     {"Content.htm", ReadBytes(exportFolder / "0" / "Content.htm")},
                                     {"res", ""},
                                     {"res/导出.png", ReadBytes(exportFolder / "0" / "res" / "导出.png")},
                                     {"res/校徽.png", before.at("res/校徽.png")},
                                 }));
    EXPECT_EQ(kit.App().GetCourse()->GetDatabase().GetPath(kPageSection), path);
    // The right pane shows the section's new page.
    CBookShowView* shown = frame->GetCurrentView();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->m_pNode, nullptr);
    EXPECT_EQ(shown->m_pNode->GetId(), kPageSection);
    EXPECT_EQ(shown->m_pNode->GetType(), NodeContentPage);
    PumpUntil([] { return false; }, 1s);
    EXPECT_TRUE(SaveWindowScreenshot(frame, kShots / "SectionImportMerged.png"));
}

// 导出 of the page section holding a link: the job's box is titled as the export, and the end is
// told once, with the link left out, and without a word of success.
TEST_F(SectionImportUiTest, AnExportThatLeftALinkOutTellsItsEndOnceUnderItsOwnTitle)
{
    fs::create_symlink(kit.Project(), section / "res" / "别处.txt");
    tree->SelectItem(PageItem());
    ASSERT_TRUE(
        PumpUntil([&] { return tree->GetSelectedNode() && tree->GetSelectedNode()->GetId() == kPageSection; }, 5s));
    const fs::path exported = kit.Project().parent_path().parent_path() / "课程简介的导出";
    bool underExportBox = false;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) { return StudioSteps::ChooseFolder(dialog, exported); });
    hook.onMessage = [&] {
        if (wxDialog* box = ShownJobBox("导出栏目"); box && !underExportBox) {
            underExportBox = true;
            EXPECT_TRUE(SaveWindowScreenshot(box, kShots / "SectionExportBox.png"));
        }
    };
    wxCommandEvent command(wxEVT_MENU, CBookTreeView::ID_MENU_EXPORT);
    tree->GetEventHandler()->ProcessEvent(command);
    PumpUntil([&] { return !hook.messages.empty() && !ShownJobBox("导出栏目"); }, 60s);
    EXPECT_TRUE(underExportBox);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "\"课程简介\"及其所有子栏目已导出至" + exported.string() +
                                         "，但以下1项未能导出：\n" + (section / "res" / "别处.txt").string() +
                                         "（栏目“课程简介”）：是符号链接，为安全起见没有导出");
    EXPECT_EQ(hook.messages[0].caption, "提示");
    EXPECT_TRUE(fs::exists(exported / "NodeInfo.tni"));
    EXPECT_TRUE(fs::exists(exported / "0" / "res" / "校徽.png"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(exported / "0" / "res" / "别处.txt")));
}

}  // namespace

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}
