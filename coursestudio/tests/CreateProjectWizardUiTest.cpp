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
#include <wx/uiaction.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using Tamrovel::Dialog::MFC::ID_WIZBACK;
using Tamrovel::Dialog::MFC::ID_WIZFINISH;
using Tamrovel::Dialog::MFC::ID_WIZNEXT;
using namespace std::chrono_literals;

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

    // Runs the new-course wizard as the frame does, the drive taking it once it shows; a wizard the
    // drive leaves open is cancelled. True when a course was made; the boxes shown are kept.
    bool Walk(const std::function<void(CCreateProjectWizard&)>& drive,
              std::vector<Tamrovel::Test::CDialogHook::Message>& messages)
    {
        Tamrovel::Test::CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
            auto* wizard = dynamic_cast<CCreateProjectWizard*>(dialog);
            if (!wizard)
                return static_cast<int>(wxID_OK);
            wizard->CallAfter([&drive, wizard] {
                drive(*wizard);
                if (wizard->IsShown())
                    wizard->EndModal(wxID_CANCEL);
            });
            return static_cast<int>(wxID_NONE);
        });
        fs::path project;
        const bool made = CreateNewCourse(nullptr, kit.AppInfo(), &prompt, project);
        messages = hook.messages;
        return made;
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

// A key pressed on the keyboard as the teacher presses it, into the wizard once it is the active
// window; then the page it leads to, once shown.
int PressKey(CCreateProjectWizard& wizard, int key, int modifiers = wxMOD_NONE)
{
    Tamrovel::Test::PumpUntil([&] { return wizard.IsActive(); }, 10s);
    wxUIActionSimulator keys;
    keys.Char(key, modifiers);
    Tamrovel::Test::PumpUntil([] { return false; }, 300ms);
    return wizard.IsShown() ? wizard.GetActiveIndex() : -1;
}

// The title bar's text as the X server holds it, once it is the caption; each page is photographed
// with its title bar.
std::string CaptionOf(CCreateProjectWizard& wizard, const std::string& caption, const std::string& shot)
{
    Tamrovel::Test::PumpUntil([&] { return Tamrovel::Test::TitleOnScreen(&wizard) == caption; }, 5s);
    EXPECT_TRUE(Tamrovel::Test::SaveFramedScreenshot(&wizard, kScreenshots / shot)) << shot;
    return Tamrovel::Test::TitleOnScreen(&wizard);
}

// The course page filled as a teacher fills it: the course found by its name, its password.
void ChooseCourse(CCreateProjectWizard& wizard)
{
    Type(&wizard, CGetCourseInfoPropertyPage::IDC_FIND, "大学物理");
    Type(&wizard, CGetCourseInfoPropertyPage::IDC_PASSWORD, "secret1");
    wxWindow::FindWindowById(CGetCourseInfoPropertyPage::IDC_PASSWORD, &wizard)->SetFocus();
}

// Walked by the keyboard: every page reads its caption in the title bar; the folder typed after a
// refused 下一步 is the one the page shows again after 上一步 and 下一步 with the same course;
// Esc on the last page closes the wizard, which leaves no course and removes the folders it made.
TEST_F(CreateProjectWizardUiTest, ByTheKeyboardEveryPageShowsItsCaptionAndKeepsWhatWasTyped)
{
    WriteInitialNodes("课程简介,-1,-1,,1\n");
    // A folder that holds a file: 下一步 refuses it.
    const fs::path taken = kit.Folder() / "已有" / "课程网站";
    fs::create_directories(taken);
    std::ofstream(taken / "旧.htm") << "old";
    const fs::path chosen = kit.Folder() / "我的课程" / "课程网站";
    std::vector<std::string> captions;
    std::vector<int> pages;
    std::string folderShown, nameShown;
    std::vector<Tamrovel::Test::CDialogHook::Message> messages;
    EXPECT_FALSE(Walk(
        [&](CCreateProjectWizard& walked) {
            CCreateProjectWizard* wizard = &walked;
            captions.push_back(CaptionOf(*wizard, "新建课程向导－选择课程", "new-course-course-page.png"));
            ChooseCourse(*wizard);
            pages.push_back(PressKey(*wizard, 'n', wxMOD_ALT));
            captions.push_back(CaptionOf(*wizard, "新建课程向导－设置课程目录", "new-course-folder-page.png"));
            wxWindow* folderPage = wizard->FolderPage().GetWindow();
            Type(folderPage, CSelectCourseFolderPropertyPage::IDC_NAME, "物理课");
            Type(folderPage, CSelectCourseFolderPropertyPage::IDC_FOLDER, taken.string());
            folderPage->FindWindow(CSelectCourseFolderPropertyPage::IDC_FOLDER)->SetFocus();
            pages.push_back(PressKey(*wizard, 'n', wxMOD_ALT));
            Type(folderPage, CSelectCourseFolderPropertyPage::IDC_FOLDER, chosen.string());
            pages.push_back(PressKey(*wizard, 'b', wxMOD_ALT));
            pages.push_back(PressKey(*wizard, 'n', wxMOD_ALT));
            folderShown = TextOf(folderPage, CSelectCourseFolderPropertyPage::IDC_FOLDER);
            nameShown = TextOf(folderPage, CSelectCourseFolderPropertyPage::IDC_NAME);
            pages.push_back(PressKey(*wizard, 'n', wxMOD_ALT));
            captions.push_back(CaptionOf(*wizard, "新建课程向导－选择课程栏目", "new-course-sections-page.png"));
            pages.push_back(PressKey(*wizard, 'n', wxMOD_ALT));
            captions.push_back(CaptionOf(*wizard, "新建课程向导－选择课程模板", "new-course-template-page.png"));
            pages.push_back(PressKey(*wizard, 'n', wxMOD_ALT));
            captions.push_back(CaptionOf(*wizard, "新建课程向导－显示用户选择", "new-course-summary-page.png"));
            pages.push_back(PressKey(*wizard, WXK_ESCAPE));
        },
        messages));
    EXPECT_EQ(pages, (std::vector<int>{1, 1, 0, 1, 2, 3, 4, -1}));
    EXPECT_EQ(captions, (std::vector<std::string>{"新建课程向导－选择课程", "新建课程向导－设置课程目录",
                                                  "新建课程向导－选择课程栏目", "新建课程向导－选择课程模板",
                                                  "新建课程向导－显示用户选择"}));
    EXPECT_EQ(folderShown, chosen.string());
    EXPECT_EQ(nameShown, "物理课");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "您输入的课程文件夹已经存在，并且非空，请您删除或重新选择！");
    EXPECT_FALSE(fs::exists(kit.Folder() / "我的课程"));
    EXPECT_TRUE(fs::exists(taken / "旧.htm"));
}

// 上一步 pressed by its key greys itself on the first page; the focus moves on, so Esc still reaches
// the wizard and closes it.
TEST_F(CreateProjectWizardUiTest, EscClosesTheWizardOnItsFirstPageAfterBack)
{
    WriteInitialNodes("课程简介,-1,-1,,1\n");
    std::vector<int> pages;
    bool shot = false;
    std::vector<Tamrovel::Test::CDialogHook::Message> messages;
    EXPECT_FALSE(Walk(
        [&](CCreateProjectWizard& wizard) {
            ChooseCourse(wizard);
            pages.push_back(PressKey(wizard, 'n', wxMOD_ALT));
            // The teacher's keys went to 上一步 before: it has the focus as it greys.
            wxWindow::FindWindowById(ID_WIZBACK, &wizard)->SetFocus();
            pages.push_back(PressKey(wizard, 'b', wxMOD_ALT));
            shot = Tamrovel::Test::SaveFramedScreenshot(&wizard, kScreenshots / "new-course-back-to-first-page.png");
            pages.push_back(PressKey(wizard, WXK_ESCAPE));
        },
        messages));
    EXPECT_EQ(pages, (std::vector<int>{1, 0, -1}));
    EXPECT_TRUE(shot);
    EXPECT_TRUE(messages.empty());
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

// A course name typed with characters outside the common plane is taken: the course is made under
// that name and opens, with nothing refused on the way.
TEST_F(CreateProjectWizardUiTest, ACourseNameOutsideTheCommonPlaneIsTaken)
{
    WriteInitialNodes("课程简介,-1,-1,,1\n");
    const std::string name = "𠮷野家 物理";
    const fs::path folder = kit.Folder() / name / "课程网站";
    std::string summary;
    std::vector<Tamrovel::Test::CDialogHook::Message> messages;
    EXPECT_TRUE(Walk(
        [&](CCreateProjectWizard& wizard) {
            ChooseCourse(wizard);
            Tamrovel::Test::Click(&wizard, ID_WIZNEXT);
            ASSERT_EQ(wizard.GetActiveIndex(), 1);
            wxWindow* folderPage = wizard.FolderPage().GetWindow();
            Type(folderPage, CSelectCourseFolderPropertyPage::IDC_NAME, name);
            Type(folderPage, CSelectCourseFolderPropertyPage::IDC_FOLDER, folder.string());
            for (int page = 2; page <= 4; ++page) {
                Tamrovel::Test::Click(&wizard, ID_WIZNEXT);
                ASSERT_EQ(wizard.GetActiveIndex(), page);
            }
            summary = wizard.SummaryPage().GetSummary();
            EXPECT_TRUE(Tamrovel::Test::SaveFramedScreenshot(&wizard, kScreenshots / "new-course-name-outside-bmp.png"));
            Tamrovel::Test::Click(&wizard, ID_WIZFINISH);
        },
        messages));
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].text);
    EXPECT_NE(summary.find("工 程 名：" + name + "\r\n"), std::string::npos) << summary;
    const fs::path project = folder / (name + ".ktp");
    ASSERT_TRUE(fs::is_regular_file(project));
    CCourseSession session(project, &kit.AppInfo(), &prompt);
    EXPECT_TRUE(session.Open());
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
