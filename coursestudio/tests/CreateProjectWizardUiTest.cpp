// The new-course wizard driven on a display against the course server: a course picked from the
// list, its folder, a mixed tick tree, the shipped template and Finish making and opening the course.

#include "coursestudio/windows/CreateProjectWizard.h"
#include "coursestudio/windows/GetCourseInfoPropertyPage.h"
#include "coursestudio/windows/SelectCourseFolderPropertyPage.h"
#include "coursestudio/windows/SelectCourseNodePropertyPage.h"
#include "coursestudio/windows/SelectCourseTempletePropertyPage.h"
#include "coursestudio/windows/ShowUserSelectPropertyPage.h"
#include "coursestudio/windows/TemplatePicture.h"
#include "coursestudio/windows/TriStateTreeCtrl.h"
#include "coursestore/CourseSession.h"
#include "foundation/Text.h"

#include "coursestore/tests/support/SessionKit.h"
#include "coursestore/tests/support/TempCourse.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <fstream>

namespace fs = std::filesystem;
using Tamrovel::Dialog::MFC::ID_WIZFINISH;
using Tamrovel::Dialog::MFC::ID_WIZNEXT;

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}

namespace {

const fs::path kScreenshots = fs::path(SUITE_BINARY_DIR) / "screenshots";

class CreateProjectWizardUiTest : public ::testing::Test {
protected:
    void WriteInitialNodes(const std::string& text) const
    {
        std::ofstream(kit.SysData() / "InitialNodes.txt", std::ios::binary) << Tamrovel::ToCp936(text);
    }

    CSessionKit kit;
    CFakeSessionPrompt prompt;
};

std::string TextOf(wxWindow* parent, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(parent->FindWindow(id));
    return edit ? edit->GetValue().utf8_string() : std::string("<none>");
}

void Type(wxWindow* parent, int id, const std::string& text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(parent->FindWindow(id));
    ASSERT_NE(edit, nullptr);
    edit->SetValue(wxString::FromUTF8(text));
}

TEST_F(CreateProjectWizardUiTest, TheWizardCreatesAndOpensACourse)
{
    WriteInitialNodes("课程简介,-1,1,,1\n教学资源,2,-1,,0\n课件,-1,3,,1\n习题,-1,-1,,0\n");
    bool shot = false;
    std::string summary;
    Tamrovel::Test::CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CCreateProjectWizard*>(dialog);
        if (!wizard)
            return static_cast<int>(wxID_OK);
        wizard->CallAfter([&, wizard] {
            // The course page: the list sorted, a search selecting the first match.
            auto* list = dynamic_cast<wxListBox*>(wizard->FindWindow(CGetCourseInfoPropertyPage::IDC_LIST));
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->GetCount(), 2u);
            Type(wizard, CGetCourseInfoPropertyPage::IDC_FIND, "大学");
            EXPECT_EQ(list->GetStringSelection().utf8_string(), "大学物理");
            EXPECT_NE(TextOf(wizard, CGetCourseInfoPropertyPage::IDC_INFO).find("课程编号:101"), std::string::npos);
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            EXPECT_EQ(wizard->GetActiveIndex(), 0);
            Type(wizard, CGetCourseInfoPropertyPage::IDC_PASSWORD, "wrong");
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            EXPECT_EQ(wizard->GetActiveIndex(), 0);
            Type(wizard, CGetCourseInfoPropertyPage::IDC_PASSWORD, "secret1");
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            ASSERT_EQ(wizard->GetActiveIndex(), 1);

            // The folder page proposes <projects>/<course>/课程网站.
            EXPECT_EQ(TextOf(wizard->FolderPage().GetWindow(), CSelectCourseFolderPropertyPage::IDC_FOLDER),
                      (kit.ProjectsFolder() / "大学物理" / "课程网站").string());
            EXPECT_EQ(TextOf(wizard->FolderPage().GetWindow(), CSelectCourseFolderPropertyPage::IDC_NAME), "大学物理");
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            ASSERT_EQ(wizard->GetActiveIndex(), 2);

            // The tick tree: 教学资源 mixed between a ticked 课件 and a clear 习题.
            CSelectCourseNodePropertyPage& nodes = wizard->NodePage();
            EXPECT_EQ(nodes.Tree().IsItemChecked(nodes.ItemOfLine(0)), 1);
            EXPECT_EQ(nodes.Tree().IsItemChecked(nodes.ItemOfLine(1)), 2);
            EXPECT_EQ(nodes.Tree().IsItemChecked(nodes.ItemOfLine(2)), 1);
            EXPECT_EQ(nodes.Tree().IsItemChecked(nodes.ItemOfLine(3)), 0);
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            ASSERT_EQ(wizard->GetActiveIndex(), 3);

            // The template page with the shipped template and its preview.
            CSelectCourseTempletePropertyPage& templates = wizard->TemplatePage();
            EXPECT_EQ(templates.GetSelectedName(), CSessionKit::Template);
            EXPECT_TRUE(templates.Picture().HasPicture());
            wxWindow* page = templates.GetWindow();
            EXPECT_FALSE(page->FindWindow(CSelectCourseTempletePropertyPage::IDC_PREV)->IsEnabled());
            EXPECT_TRUE(page->FindWindow(CSelectCourseTempletePropertyPage::IDC_NEXT)->IsEnabled());
            templates.OnNextPage();
            EXPECT_TRUE(page->FindWindow(CSelectCourseTempletePropertyPage::IDC_PREV)->IsEnabled());
            templates.OnPrevPage();
            Tamrovel::Test::PumpEvents(std::chrono::milliseconds(200));
            shot = Tamrovel::Test::SaveWindowScreenshot(wizard, kScreenshots / "CreateProjectWizardTemplate.png");
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            ASSERT_EQ(wizard->GetActiveIndex(), 4);
            summary = wizard->SummaryPage().GetSummary();
            Tamrovel::Test::Click(wizard, ID_WIZFINISH);
        });
        return static_cast<int>(wxID_NONE);
    });
    fs::path project;
    ASSERT_TRUE(CreateNewCourse(nullptr, kit.AppInfo(), &prompt, project));
    EXPECT_TRUE(shot);
    ASSERT_FALSE(hook.messages.empty());
    EXPECT_EQ(hook.messages[0].text, "请您输入密码!");
    ASSERT_GE(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[1].text, "密码错误，请您重新输入!");
    EXPECT_EQ(summary, "课 程 名：大学物理\r\n教 师 名：王老师\r\n工 程 名：大学物理\r\n路    径：" +
                           (kit.ProjectsFolder() / "大学物理" / "课程网站").string() +
                           "\r\n初始栏目：\r\n            课程简介\r\n            教学资源\r\n              课件\r\n模    "
                           "板：简约蓝");

    // The course opens, with the ticked child under its mixed parent.
    EXPECT_EQ(project, kit.ProjectsFolder() / "大学物理" / "课程网站" / "大学物理.ktp");
    CCourseSession session(project, &kit.AppInfo(), &prompt);
    ASSERT_TRUE(session.Open());
    std::vector<BookNodeInfo> top;
    ASSERT_TRUE(session.GetDatabase().GetChildren(CBookDatabase::RootId, top));
    std::vector<std::string> titles;
    for (const BookNodeInfo& node : top)
        titles.push_back(node.Title);
    ASSERT_EQ(titles, (std::vector<std::string>{"课程简介", "教学资源"}));
    std::vector<BookNodeInfo> resources;
    ASSERT_TRUE(session.GetDatabase().GetChildren(top[1].Id, resources));
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].Title, "课件");
}

TEST_F(CreateProjectWizardUiTest, ABrokenSectionsFileEndsTheWizardAndCancelRemovesTheNewFolder)
{
    WriteInitialNodes("甲,-1,1,,1\n乙,-1,0,,1\n");
    fs::path project;
    Tamrovel::Test::CDialogHook hook(wxID_OK);
    EXPECT_FALSE(CreateNewCourse(nullptr, kit.AppInfo(), &prompt, project));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "系统文件读取错误");
    EXPECT_EQ(hook.messages[0].caption, "错误");

    // A folder page that made the course folder, then Cancel: the empty folder goes again.
    WriteInitialNodes("甲,-1,-1,,1\n");
    Tamrovel::Test::CDialogHook driver(wxID_OK, [&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CCreateProjectWizard*>(dialog);
        if (!wizard)
            return static_cast<int>(wxID_OK);
        wizard->CallAfter([wizard] {
            Type(wizard, CGetCourseInfoPropertyPage::IDC_FIND, "大学物理");
            Type(wizard, CGetCourseInfoPropertyPage::IDC_PASSWORD, "secret1");
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            EXPECT_EQ(wizard->GetActiveIndex(), 2);
            EXPECT_TRUE(fs::is_directory(wizard->FolderPage().Logic().Folder));
            wizard->EndModal(wxID_CANCEL);
        });
        return static_cast<int>(wxID_NONE);
    });
    EXPECT_FALSE(CreateNewCourse(nullptr, kit.AppInfo(), &prompt, project));
    EXPECT_FALSE(fs::exists(kit.ProjectsFolder() / "大学物理"));
}

TEST_F(CreateProjectWizardUiTest, AnInitialPasswordMustBeChangedBeforeTheWizardGoesOn)
{
    WriteInitialNodes("甲,-1,-1,,1\n");
    // The first change dialog is cancelled (the page stays), the second changes the password.
    prompt.changes.push_back(std::nullopt);
    prompt.changes.push_back(std::make_pair(std::string("secret2"), std::string("newsecret")));
    int pages[2] = {-1, -1};
    Tamrovel::Test::CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CCreateProjectWizard*>(dialog);
        if (!wizard)
            return static_cast<int>(wxID_OK);
        wizard->CallAfter([&, wizard] {
            Type(wizard, CGetCourseInfoPropertyPage::IDC_FIND, "高等数学");
            Type(wizard, CGetCourseInfoPropertyPage::IDC_PASSWORD, "secret2");
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            pages[0] = wizard->GetActiveIndex();
            Tamrovel::Test::Click(wizard, ID_WIZNEXT);
            pages[1] = wizard->GetActiveIndex();
            wizard->EndModal(wxID_CANCEL);
        });
        return static_cast<int>(wxID_NONE);
    });
    fs::path project;
    EXPECT_FALSE(CreateNewCourse(nullptr, kit.AppInfo(), &prompt, project));
    EXPECT_EQ(pages[0], 0);
    EXPECT_EQ(pages[1], 1);
    EXPECT_EQ(prompt.passwordChangeDialogs, 2);
    EXPECT_EQ(prompt.passwordChangePrompts,
              std::vector<std::string>(2, "您的密码为初始密码，为了保障您课程的安全，请您修改密码。"));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "密码已修改，请您牢记！");
    EXPECT_EQ(kit.GetCourseValue(102, "InitialPassword"), "0");
}

}  // namespace
