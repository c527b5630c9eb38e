// The new-section-file wizard driven from the course tree: its pages, a refused check and a new
// page made at Finish.

#include "coursestudio/windows/CreateFileParamSetPropertyPage.h"
#include "coursestudio/windows/CreateNodeFileWizard.h"
#include "coursestudio/windows/SelectCreateTypePropertyPage.h"
#include "support/TreeCourse.h"
#include "support/TreeWindowFixture.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace fs = std::filesystem;
using Tamrovel::Dialog::MFC::ID_WIZBACK;
using Tamrovel::Dialog::MFC::ID_WIZFINISH;
using Tamrovel::Dialog::MFC::ID_WIZNEXT;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

using namespace TreeWindowTest;
using CreateNodeFileWizardUiTest = CTreeWindowTest;

// The first page opens with the editor's blank page chosen, as the screenshot shows it.
void ExpectTheFirstPageChoosesTheEditor(CCreateNodeFileWizard* wizard, bool& shot)
{
    EXPECT_EQ(wizard->GetActiveIndex(), 0);
    auto* editor = dynamic_cast<wxRadioButton*>(wizard->FindWindow(1054));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetValue());
    PumpEvents(std::chrono::milliseconds(100));
    shot = SaveWindowScreenshot(wizard, kScreenshots / "CreateNodeFileWizard.png");
}

// An outside link typed without its scheme: Finish is refused and the wizard stays on page 2.
void RefuseAnOutsideLinkWithoutItsScheme(CCreateNodeFileWizard* wizard)
{
    wizard->TypePage().CheckType(CreateOutsideLink);
    Tamrovel::Test::Click(wizard, ID_WIZNEXT);
    EXPECT_EQ(wizard->GetActiveIndex(), 1);
    auto* link = dynamic_cast<wxTextCtrl*>(wizard->FindWindow(1083));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsShown());
    EXPECT_EQ(link->GetValue().utf8_string(), "http://");
    EXPECT_FALSE(wizard->FindWindow(1228)->IsEnabled());
    PumpEvents(std::chrono::milliseconds(100));
    link->SetValue("www.example.cn");
    Tamrovel::Test::Click(wizard, ID_WIZFINISH);
    EXPECT_EQ(wizard->GetActiveIndex(), 1);
}

// The new-window box enables its radios; back to page 1 and on with a blank page, page 2 shows the
// page's controls instead of the link's and the box is clear again.
void ExpectABlankPageClearsTheNewWindowBox(CCreateNodeFileWizard* wizard)
{
    auto* newWindow = dynamic_cast<wxCheckBox*>(wizard->FindWindow(1227));
    ASSERT_NE(newWindow, nullptr);
    newWindow->SetValue(true);
    wxCommandEvent clicked(wxEVT_CHECKBOX, 1227);
    clicked.SetEventObject(newWindow);
    newWindow->GetEventHandler()->ProcessEvent(clicked);
    EXPECT_TRUE(wizard->FindWindow(1230)->IsEnabled());
    Tamrovel::Test::Click(wizard, ID_WIZBACK);
    wizard->TypePage().CheckType(CreateBlankPage);
    Tamrovel::Test::Click(wizard, ID_WIZNEXT);
    EXPECT_FALSE(wizard->FindWindow(1083)->IsShown());
    EXPECT_TRUE(wizard->FindWindow(1247)->IsShown());
    EXPECT_FALSE(newWindow->GetValue());
    EXPECT_FALSE(wizard->FindWindow(1230)->IsEnabled());
}

TEST_F(CreateNodeFileWizardUiTest, TheWizardMakesANewPage)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章");
    tree->Fill(course);
    Click(ItemOf(chapter));

    bool shot = false;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CCreateNodeFileWizard*>(dialog);
        if (!wizard)
            return static_cast<int>(wxID_OK);
        wizard->CallAfter([&, wizard] {
            ASSERT_NO_FATAL_FAILURE(ExpectTheFirstPageChoosesTheEditor(wizard, shot));
            ASSERT_NO_FATAL_FAILURE(RefuseAnOutsideLinkWithoutItsScheme(wizard));
            ASSERT_NO_FATAL_FAILURE(ExpectABlankPageClearsTheNewWindowBox(wizard));
            Tamrovel::Test::Click(wizard, ID_WIZFINISH);
        });
        return static_cast<int>(wxID_NONE);
    });
    tree->CreateNodeFile(-1);
    PumpEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(shot);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "系统检测到您输入的网址不合法，您希望更正输入吗！");
    EXPECT_EQ(course.GetDatabase().GetNode(chapter).Type, NodeContentPage);
    EXPECT_TRUE(fs::is_regular_file(course.GetNodeResourceFolder() / ("N" + std::to_string(chapter)) / "Content.htm"));
    EXPECT_EQ(host.views.back().kind, ViewEditor);
    EXPECT_EQ(host.changes, 1);
}

// The preset checks its radio with the suggestion before its tip; page 2 shows the chosen type's
// controls, takes the link the wizard's chooser gives and hands the parameters to the wizard.
TEST_F(CreateNodeFileWizardUiTest, APresetInSiteLinkTakesTheChosenLinkThroughBothPages)
{
    CCreateNodeFileWizard wizard("创建栏目文件向导", frame, 0);
    wizard.SetPresetType(CreateInSiteLink, "请链接到站内页面");
    int asked = 0;
    wizard.SetInSiteLinkChooser([&](wxWindow*, std::string& link) {
        ++asked;
        link = "N5/Content.htm";
        return true;
    });
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        if (dialog != &wizard)
            return static_cast<int>(wxID_OK);
        wizard.CallAfter([&] {
            auto* radio = dynamic_cast<wxRadioButton*>(wizard.FindWindow(1185));
            ASSERT_NE(radio, nullptr);
            EXPECT_TRUE(radio->GetValue());
            EXPECT_EQ(radio->GetToolTipText().utf8_string().rfind("请链接到站内页面。", 0), 0u);
            Tamrovel::Test::Click(&wizard, ID_WIZNEXT);
            EXPECT_EQ(wizard.GetChosenType(), CreateInSiteLink);
            auto* link = dynamic_cast<wxTextCtrl*>(wizard.FindWindow(1186));
            ASSERT_NE(link, nullptr);
            EXPECT_TRUE(link->IsShown());
            Tamrovel::Test::Click(&wizard, 1226);
            EXPECT_EQ(link->GetValue().utf8_string(), "N5/Content.htm");
            Tamrovel::Test::Click(&wizard, ID_WIZFINISH);
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(wizard.GetNodeFileParam().nCreateType, CreateInSiteLink);
    EXPECT_EQ(wizard.GetNodeFileParam().strInSiteLink, "N5/Content.htm");
}

// The box shows the link the dialog chose readable, as the dialog shows it; Finish hands on the
// address itself, and so does the box to the dialog when it is opened again. A path typed over the
// text becomes that path's address.
TEST_F(CreateNodeFileWizardUiTest, AnInSiteLinkShowsReadableAndFinishesAsItsAddress)
{
    const std::string chosen = "file:///srv/%E8%AF%BE%E7%A8%8B/%E6%95%B0%E6%8D%AE/A.htm#%E7%AC%AC%E4%B8%80%E8%8A%82";
    const struct {
        const char* name;
        std::string typed;
        std::string finished;
    } cases[] = {
        {"as chosen", "", chosen},
        {"a path typed over it", "/srv/课程/数据/B.htm", "file:///srv/%E8%AF%BE%E7%A8%8B/%E6%95%B0%E6%8D%AE/B.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCreateNodeFileWizard wizard("创建栏目文件向导", frame, 0);
        wizard.SetPresetType(CreateInSiteLink);
        std::vector<std::string> given;
        wizard.SetInSiteLinkChooser([&](wxWindow*, std::string& link) {
            given.push_back(link);
            link = chosen;
            return true;
        });
        std::string shown;
        CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            if (dialog != &wizard)
                return static_cast<int>(wxID_OK);
            wizard.CallAfter([&] {
                Tamrovel::Test::Click(&wizard, ID_WIZNEXT);
                auto* link = dynamic_cast<wxTextCtrl*>(wizard.FindWindow(1186));
                ASSERT_NE(link, nullptr);
                Tamrovel::Test::Click(&wizard, 1226);
                Tamrovel::Test::Click(&wizard, 1226);
                shown = link->GetValue().utf8_string();
                if (!c.typed.empty())
                    link->SetValue(wxString::FromUTF8(c.typed));
                Tamrovel::Test::Click(&wizard, ID_WIZFINISH);
            });
            return static_cast<int>(wxID_NONE);
        });
        EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
        EXPECT_EQ(shown, "/srv/课程/数据/A.htm#第一节");
        EXPECT_EQ(given, (std::vector<std::string>{"", chosen}));
        EXPECT_EQ(wizard.GetNodeFileParam().strInSiteLink, c.finished);
    }
}

// 导入目录 as the keyboard takes it: each page's caption in the title bar, and after 下一步 by the
// keyboard the folder box has the focus (the radio that had it went with the first page), where
// the teacher types at once; Esc then closes the wizard.
TEST_F(CreateNodeFileWizardUiTest, ImportingAFolderByTheKeyboardFindsTheFolderBoxFocused)
{
    CCreateNodeFileWizard wizard("创建栏目文件向导", frame, 0);
    wizard.SetPresetType(CreateFromFolderTree);
    std::vector<std::string> titles;
    bool folderFocused = false, shot = false;
    int ended = -1;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        if (dialog != &wizard)
            return static_cast<int>(wxID_OK);
        wizard.CallAfter([&] {
            Tamrovel::Test::PumpUntil([&] { return wizard.IsActive(); }, std::chrono::seconds(10));
            wizard.FindWindow(1150)->SetFocus();
            titles.push_back(Tamrovel::Test::TitleOnScreen(&wizard));
            // Enter presses 下一步, the default button (Alt+N is also 外部编辑器(&N)'s key here).
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
            Tamrovel::Test::PumpUntil([&] { return wizard.GetActiveIndex() == 1; }, std::chrono::seconds(5));
            titles.push_back(Tamrovel::Test::TitleOnScreen(&wizard));
            folderFocused = Tamrovel::Test::PumpUntil(
                [&] { return Tamrovel::Test::HasKeyboardFocus(wizard.FindWindow(1152)); }, std::chrono::seconds(2));
            shot = Tamrovel::Test::SaveFramedScreenshot(&wizard, kScreenshots / "import-folder-settings-page.png");
            keys.Char(WXK_ESCAPE);
            if (!Tamrovel::Test::PumpUntil([&] { return !wizard.IsShown(); }, std::chrono::seconds(5)))
                wizard.EndModal(wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    ended = wizard.DoModal();
    EXPECT_EQ(ended, Tamrovel::Dialog::MFC::IDCANCEL);
    EXPECT_EQ(titles, (std::vector<std::string>{"创建栏目文件－－选择文件类型", "创建栏目文件－－参数设置"}));
    EXPECT_TRUE(folderFocused);
    EXPECT_TRUE(shot);
}

// What a window shows of itself inside the page: nothing cut, nothing over another control.
void ExpectLaidOut(wxWindow* page, const std::string& kind)
{
    std::vector<wxWindow*> shown;
    std::vector<wxWindow*> pending{page};
    while (!pending.empty()) {
        wxWindow* window = pending.back();
        pending.pop_back();
        for (wxWindow* child : window->GetChildren()) {
            if (!child->IsShownOnScreen())
                continue;
            // Group boxes and the panels that hold rows contain others; the controls are the leaves.
            if (child->GetChildren().empty())
                shown.push_back(child);
            else
                pending.push_back(child);
        }
    }
    const wxRect pageRect = page->GetScreenRect();
    for (size_t i = 0; i < shown.size(); ++i) {
        const wxRect rect = shown[i]->GetScreenRect();
        const std::string name = shown[i]->GetLabel().utf8_string() + " (" + std::to_string(shown[i]->GetId()) + ")";
        EXPECT_TRUE(pageRect.Contains(rect)) << kind << ": " << name << " leaves the page";
        if (dynamic_cast<wxControl*>(shown[i])) {
            EXPECT_GE(rect.width, shown[i]->GetBestSize().x) << kind << ": " << name << " is cut";
        }
        for (size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(rect.Intersects(shown[j]->GetScreenRect()))
                << kind << ": " << name << " overlaps " << shown[j]->GetLabel().utf8_string();
        }
    }
}

// Each kind of page, laid out by its sizers: the first page and the second for every create type.
TEST_F(CreateNodeFileWizardUiTest, EveryPageKindIsLaidOutWithoutOverlaps)
{
    CTreeCourse course;
    const int chapter = course.Add(3, "第一章");
    tree->Fill(course);
    Click(ItemOf(chapter));
    int shots = 0;
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CCreateNodeFileWizard*>(dialog);
        if (!wizard)
            return static_cast<int>(wxID_OK);
        wizard->CallAfter([&, wizard] {
            PumpEvents(std::chrono::milliseconds(200));
            ExpectLaidOut(wizard->TypePage().GetWindow(), "page 1");
            shots += SaveWindowScreenshot(wizard, kScreenshots / "CreateNodeFileWizard-page1.png");
            for (int type = CreateBlankPage; type <= CreateInSiteLink; ++type) {
                wizard->TypePage().CheckType(type);
                Tamrovel::Test::Click(wizard, ID_WIZNEXT);
                EXPECT_EQ(wizard->GetActiveIndex(), 1);
                PumpEvents(std::chrono::milliseconds(150));
                ExpectLaidOut(wizard->ParamPage().GetWindow(), "type " + std::to_string(type));
                shots += SaveWindowScreenshot(
                    wizard, kScreenshots / ("CreateNodeFileWizard-type" + std::to_string(type) + ".png"));
                Tamrovel::Test::Click(wizard, ID_WIZBACK);
            }
            wizard->EndModal(wxID_CANCEL);
        });
        return static_cast<int>(wxID_NONE);
    });
    tree->CreateNodeFile(-1);
    EXPECT_EQ(shots, 10);
    EXPECT_EQ(course.GetDatabase().GetNode(chapter).Type, NodeContentNone);
}

}  // namespace
