/*
 * Checks the create-section-file wizard's logic without any windows. ValidateNodeFileParam checks
 * the input for the chosen create type and either returns a message with a control to focus or
 * fills a NodeFileParam. CNodeFile::CreateContent then turns those parameters into section content
 * in a CTreeCourse. The fixture writes a sources folder inside the course, and each case points at
 * its files by path. Further tests cover the open-type result, the import filters, the preset
 * radio and its tip, the open-type radios and the text of the delete list.
 */
#include "coursestudio/ConfirmDeleteDlgLogic.h"
#include "coursestudio/CreateNodeFileWizardLogic.h"
#include "coursestudio/OpenTypeDlgLogic.h"
#include "support/TreeCourse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using Logic = CCreateNodeFileWizardLogic;

namespace {

// Parent folders are created first so that a nested path can be written in one call, and the
// default bytes are a minimal HTML page.
void Write(const fs::path& path, const std::string& bytes = "<html></html>")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a fresh CTreeCourse. folder is built from course, which works only because course
// is declared first and so is constructed first; swapping the two members would read an
// unconstructed course.
class CreateNodeFileWizardLogicTest : public testing::Test {
protected:
    void SetUp() override
    {
        Write(folder / "report.txt", "report");
        Write(folder / "site" / "pages" / "index.htm");
        // author and notauthor differ only in author's a.ARX. The cases expect author to pass as
        // courseware and notauthor to be refused, so this file is what the check looks for.
        Write(folder / "author" / "a.cml");
        Write(folder / "author" / "a.ARX");
        Write(folder / "author" / "first.htm");
        Write(folder / "notauthor" / "a.cml");
        Write(folder / "notauthor" / "first.htm");
        // tree holds one subfolder with an .htm file and a .doc file at its top. An .htm filter
        // therefore yields exactly one child section.
        Write(folder / "tree" / "第一部分" / "a.htm");
        Write(folder / "tree" / "b.doc", "doc");
    }
    // Turns a path relative to the sources folder into the absolute string the input fields
    // expect.
    std::string At(const std::string& relative) const { return (folder / relative).string(); }

    CTreeCourse course;
    fs::path folder = course.Folder() / "sources";
};

TEST_F(CreateNodeFileWizardLogicTest, FinishChecksEachTypeInOrder)
{
    // An accepted case expects an empty message and a focus id of 0.
    struct Case {
        const char* name;
        std::function<void(NodeFileWizardInput&)> fill;
        const char* message;
        int focus;
    };
    // Sets only the type, so every other field keeps its default; the "empty" cases rely on those
    // defaults.
    const auto type = [](int createType) {
        return [createType](NodeFileWizardInput& in) { in.nCreateType = createType; };
    };
    const Case cases[] = {
        {"blank page", type(CreateBlankPage), "", 0},
        {"video", type(CreateVideo), "", 0},
        {"unknown", type(9), "参数错误！", 0},
        {"file empty", type(CreateOutsideFile), "请您选择外部文件！", Logic::IDC_FILE_EDIT},
        {"file missing",
         [&](auto& in) {
             in.nCreateType = 1;
             in.strOutsideFile = At("gone.txt");
         },
         "您选择外部文件不存在, 请您重新选择！", Logic::IDC_FILE_EDIT},
        {"file folder",
         [&](auto& in) {
             in.nCreateType = 1;
             // A folder given as the outside file gets the same message as a missing file, so only
             // a regular file is accepted.
             in.strOutsideFile = At("site");
         },
         "您选择外部文件不存在, 请您重新选择！", Logic::IDC_FILE_EDIT},
        {"file",
         [&](auto& in) {
             in.nCreateType = 1;
             in.strOutsideFile = At("report.txt");
         },
         "", 0},
        {"office none", type(CreateOfficeDocument), "请您选择新建类型, 如果无法选择，请检查您的Office是否正确安装！",
         Logic::IDC_WORD},
        {"office",
         [](auto& in) {
             in.nCreateType = 2;
             in.nOfficeType = 2;
         },
         "", 0},
        {"site empty", type(CreateSite), "请您选择站点目录！", Logic::IDC_SITE_FOLDER},
        {"site missing",
         [&](auto& in) {
             in.nCreateType = 3;
             in.strSiteFolder = At("nosite");
         },
         "站点目录文件夹不存在，请你重新选择！", Logic::IDC_SITE_FOLDER},
        {"home empty",
         [&](auto& in) {
             in.nCreateType = 3;
             in.strSiteFolder = At("site");
         },
         "请您选择站点首页！", Logic::IDC_HOME_PAGE},
        {"home missing",
         [&](auto& in) {
             in.nCreateType = 3;
             in.strSiteFolder = At("site");
             in.strSiteHomePage = At("site/no.htm");
         },
         "站点首页不存在，请你重新选择！", Logic::IDC_HOME_PAGE},
        {"home outside",
         [&](auto& in) {
             in.nCreateType = 3;
             in.strSiteFolder = At("site/pages");
             in.strSiteHomePage = At("report.txt");
         },
         "站点首页不在站点目录内，请您重新选择!", Logic::IDC_HOME_PAGE},
        {"home in a folder of a longer name",
         [&](auto& in) {
             in.nCreateType = 3;
             // "si" is a string prefix of "site/pages/index.htm" but not its parent folder. The
             // home page must still be refused, so containment is judged by whole path parts, not
             // by string prefix.
             in.strSiteFolder = At("si");
             fs::create_directories(folder / "si");
             in.strSiteHomePage = At("site/pages/index.htm");
         },
         "站点首页不在站点目录内，请您重新选择!", Logic::IDC_HOME_PAGE},
        {"site",
         [&](auto& in) {
             in.nCreateType = 3;
             // A trailing separator on the site folder must not break the containment check.
             in.strSiteFolder = At("site/");
             in.strSiteHomePage = At("site/pages/index.htm");
         },
         "", 0},
        {"link empty",
         [](auto& in) {
             in.nCreateType = 4;
             in.strLink.clear();
         },
         "链接地址不能为空！", Logic::IDC_LINK_EDIT},
        {"link without scheme",
         [](auto& in) {
             in.nCreateType = 4;
             in.strLink = "www.example.cn";
         },
         "系统检测到您输入的网址不合法，您希望更正输入吗！", Logic::IDC_LINK_EDIT},
        {"link in capitals",
         [](auto& in) {
             in.nCreateType = 4;
             // The scheme is matched without regard to case, as the FTP case also shows.
             in.strLink = "HTTPS://Example.cn";
         },
         "", 0},
        {"mail link",
         [](auto& in) {
             in.nCreateType = 4;
             in.strLink = "mailto:teacher@example.cn";
         },
         "", 0},
        // What the composed site would refuse is refused when it is typed.
        {"script link",
         [](auto& in) {
             in.nCreateType = 4;
             in.strLink = "javascript:alert(1)";
         },
         "系统检测到您输入的网址不合法，您希望更正输入吗！", Logic::IDC_LINK_EDIT},
        {"local file link",
         [](auto& in) {
             in.nCreateType = 4;
             // Only some schemes pass: http, https, ftp and mailto are accepted here, while
             // javascript and file are refused with the same message as a link with no scheme.
             in.strLink = "file:///etc/passwd";
         },
         "系统检测到您输入的网址不合法，您希望更正输入吗！", Logic::IDC_LINK_EDIT},
        {"ftp link",
         [](auto& in) {
             in.nCreateType = 4;
             in.strLink = "FTP://ftp.example.cn/a";
         },
         "", 0},
        {"courseware empty", type(CreateCourseware), "请您选择方正奥思课件目录！", Logic::IDC_COURSEWARE_FOLDER},
        {"courseware missing",
         [&](auto& in) {
             in.nCreateType = 5;
             in.strCoursewareFolder = At("none");
         },
         "奥思课件目录不存在，请你重新选择！", Logic::IDC_COURSEWARE_FOLDER},
        {"not courseware",
         [&](auto& in) {
             in.nCreateType = 5;
             in.strCoursewareFolder = At("notauthor");
         },
         "您选择的目录不是奥思课件目录, 请您重新选择！", Logic::IDC_COURSEWARE_FOLDER},
        {"courseware",
         [&](auto& in) {
             in.nCreateType = 5;
             in.strCoursewareFolder = At("author");
         },
         "", 0},
        {"import empty", type(CreateFromFolderTree), "请您选择导入目录！", Logic::IDC_IMPORT_FOLDER},
        {"import missing",
         [&](auto& in) {
             in.nCreateType = 7;
             in.strImportFolder = At("none");
         },
         "导入目录不存在，请你重新选择！", Logic::IDC_IMPORT_FOLDER},
        {"custom empty",
         [&](auto& in) {
             in.nCreateType = 7;
             in.strImportFolder = At("tree");
             in.strFilterValue = Logic::SelfDefining;
         },
         "请您输入过滤文件类型", Logic::IDC_CUSTOM_FILTER},
        {"custom as the label's example",
         [&](auto& in) {
             in.nCreateType = 7;
             in.strImportFolder = At("tree");
             in.strFilterValue = Logic::SelfDefining;
             // Patterns must take the "*.ext" form, and a pattern list ending in ";" is refused as
             // well.
             in.strCustomFilter = ".doc;.htm";
         },
         "请您正确输入过滤文件类型", Logic::IDC_CUSTOM_FILTER},
        {"custom ending in ;",
         [&](auto& in) {
             in.nCreateType = 7;
             in.strImportFolder = At("tree");
             in.strFilterValue = Logic::SelfDefining;
             in.strCustomFilter = "*.doc;";
         },
         "请您正确输入过滤文件类型", Logic::IDC_CUSTOM_FILTER},
        {"custom two",
         [&](auto& in) {
             in.nCreateType = 7;
             in.strImportFolder = At("tree");
             in.strFilterValue = Logic::SelfDefining;
             in.strCustomFilter = "*.doc;*.htm";
         },
         "", 0},
        {"in-site empty", type(CreateInSiteLink), "对不起，链接地址不能为空！请您选择。", Logic::IDC_IN_SITE_EDIT},
        {"in-site",
         [](auto& in) {
             in.nCreateType = 8;
             in.strInSiteLink = "N4/Content.htm";
         },
         "", 0},
    };
    // Each case starts from a fresh default input and param, so no case sees another's fields.
    for (const Case& c : cases) {
        NodeFileWizardInput input;
        c.fill(input);
        NodeFileParam param;
        const DialogMessage message = Logic::ValidateNodeFileParam(input, param);
        EXPECT_EQ(message.text, c.message) << c.name;
        EXPECT_EQ(message.FocusId, c.focus) << c.name;
        // The message converts to true when there is something to show, and then it must be an
        // information box with the fixed caption.
        if (message) {
            EXPECT_EQ(message.caption, "提示") << c.name;
            EXPECT_EQ(message.icon, Tamrovel::MessageIcon::Information) << c.name;
        } else {
            // On success the param carries the same create type as the input.
            EXPECT_EQ(param.nCreateType, input.nCreateType) << c.name;
        }
        // Both the missing-file case and the folder case must leave strOutsideFile cleared in the
        // input after the refusal.
        if (message.text == std::string("您选择外部文件不存在, 请您重新选择！")) {
            EXPECT_TRUE(input.strOutsideFile.empty()) << c.name;
        }
    }
}

TEST_F(CreateNodeFileWizardLogicTest, OpenTypeFiltersAndPresets)
{
    NodeFileWizardInput input;
    input.nCreateType = CreateBlankPage;
    NodeFileParam param;
    // Traced: radio 2 without a new window gives open type 0, radio 2 with bNewWindow gives 3, and
    // radio -1 gives 0 even with bNewWindow set.
    input.nOpenRadio = 2;
    Logic::ValidateNodeFileParam(input, param);
    EXPECT_EQ(param.nOpenType, 0);
    input.bNewWindow = true;
    Logic::ValidateNodeFileParam(input, param);
    EXPECT_EQ(param.nOpenType, 3);
    input.nOpenRadio = -1;
    Logic::ValidateNodeFileParam(input, param);
    EXPECT_EQ(param.nOpenType, 0);

    const auto& filters = Logic::ImportFilters();
    // There are eight filters; the first matches every file and the last holds the SelfDefining
    // value that switches to the custom box.
    ASSERT_EQ(filters.size(), 8u);
    EXPECT_EQ(filters.front().second, "*.*");
    EXPECT_EQ(filters[6].second, "*.htm;*.html");
    EXPECT_EQ(filters.back().second, Logic::SelfDefining);
    // The filter chosen is the import's.
    input = {};
    input.nCreateType = CreateFromFolderTree;
    input.strImportFolder = At("tree");
    input.strFilterValue = filters[1].second;
    // The custom text is set but must be ignored, because a listed filter is chosen and its
    // pattern is what reaches strImportFilter.
    input.strCustomFilter = "*.ignored";
    EXPECT_FALSE(Logic::ValidateNodeFileParam(input, param));
    EXPECT_EQ(param.strImportFilter, "*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx");

    // -1 means no preset. It gives 1054, the radio the UI test expects checked when the wizard
    // first opens.
    EXPECT_EQ(Logic::RadioForPreset(-1), 1054);
    EXPECT_EQ(Logic::RadioForPreset(7), 1150);
    EXPECT_EQ(Logic::RadioForPreset(8), 1185);
    EXPECT_EQ(Logic::ControlsForType(CreateOutsideLink).back().nId, Logic::IDC_LINK_EDIT);
    // An unknown type has no controls to show.
    EXPECT_TRUE(Logic::ControlsForType(42).empty());
}

// The suggestion goes before the tip of the preset's radio only; without a preset that radio is
// the internal editor's.
TEST(CreateNodeFileWizardPresetTest, SuggestionLeadsTheCheckedRadiosTipOnly)
{
    // The choices are indexed by create type, so the enum values pick their entries directly.
    const auto& choices = Logic::CreateChoices();
    const Logic::CreateChoice& editor = choices[CreateBlankPage];
    const Logic::CreateChoice& folderTree = choices[CreateFromFolderTree];
    const struct {
        Logic::Preset preset;
        std::string editorTip;
        std::string folderTip;
    } cases[] = {
        {{CreateFromFolderTree, "请导入目录"}, editor.tip, std::string("请导入目录。") + folderTree.tip},
        {{CreateFromFolderTree, ""}, editor.tip, folderTree.tip},
        {{-1, "请编辑网页"}, std::string("请编辑网页。") + editor.tip, folderTree.tip},
        {{42, "请编辑网页"}, std::string("请编辑网页。") + editor.tip, folderTree.tip},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Logic::TipFor(editor, c.preset), c.editorTip) << c.preset.nCreateType;
        EXPECT_EQ(Logic::TipFor(folderTree, c.preset), c.folderTip) << c.preset.nCreateType;
    }
}

// Each content kind made from the wizard's parameters, on a section of the course.
TEST_F(CreateNodeFileWizardLogicTest, EveryContentKindIsMadeFromTheParameters)
{
    struct Case {
        const char* name;
        std::function<void(NodeFileWizardInput&)> fill;
        int type;
        std::function<void(const fs::path& sectionFolder, const std::string& path)> check;
    };
    // has checks that a file exists under the section's folder, and pathIs compares the stored
    // path exactly.
    const auto has = [](const char* relative) {
        return [relative](const fs::path& section, const std::string&) {
            EXPECT_TRUE(fs::exists(section / relative)) << relative;
        };
    };
    const auto pathIs = [](std::string expected) {
        return [expected](const fs::path&, const std::string& path) { EXPECT_EQ(path, expected); };
    };
    const Case cases[] = {
        {"page", [](auto& in) { in.nCreateType = 0; }, NodeContentPage, has("Content.htm")},
        {"file",
         [&](auto& in) {
             in.nCreateType = 1;
             in.strOutsideFile = At("report.txt");
             in.strComment = "说明";
         },
         NodeContentFile,
         [](const fs::path& section, const std::string& path) {
             // The stored path keeps the .txt extension, but the copied file's name is not
             // checked.
             EXPECT_EQ(path.substr(path.size() - 4), ".txt");
             // The stored path has the form "folder\name", relative to the section folder's
             // parent. Splitting at the first backslash finds the copy: for example,
             // "X\report.txt" resolves to parent/X/report.txt.
             EXPECT_TRUE(fs::is_regular_file(section.parent_path() / path.substr(0, path.find('\\')) /
                                             path.substr(path.find('\\') + 1)));
         }},
        {"Word document",
         [](auto& in) {
             in.nCreateType = 2;
             in.nOfficeType = OfficeWord;
         },
         NodeContentFile,
         [](const fs::path&, const std::string& path) { EXPECT_EQ(path.substr(path.size() - 4), ".doc"); }},
        {"site",
         [&](auto& in) {
             in.nCreateType = 3;
             in.strSiteFolder = At("site");
             in.strSiteHomePage = At("site/pages/index.htm");
         },
         NodeContentSite,
         [](const fs::path&, const std::string& path) { EXPECT_EQ(path.substr(path.size() - 16), "\\pages\\index.htm"); }},
        {"link",
         [](auto& in) {
             in.nCreateType = 4;
             // A link is stored exactly as typed, non-ASCII text included.
             in.strLink = "http://example.cn/课程";
         },
         NodeContentLink, pathIs("http://example.cn/课程")},
        {"courseware",
         [&](auto& in) {
             in.nCreateType = 5;
             in.strCoursewareFolder = At("author");
         },
         NodeContentCourseware,
         [](const fs::path&, const std::string& path) { EXPECT_EQ(path.substr(path.size() - 10), "\\first.htm"); }},
        {"in-site link",
         [](auto& in) {
             in.nCreateType = 8;
             in.strInSiteLink = "http://example.cn/a.htm";
         },
         NodeContentInSiteLink, pathIs("http://example.cn/a.htm")},
    };
    for (const Case& c : cases) {
        // Each case gets its own new section, so the contents of different cases do not collide.
        const int id = course.Add(3, c.name);
        CNodeFile node(course, id, c.name, NodeContentNone);
        NodeFileWizardInput input;
        // bNewWindow with radio 0 must give the stored open type 1 that is checked below.
        input.bNewWindow = true;
        input.nOpenRadio = 0;
        c.fill(input);
        NodeFileParam param;
        // An empty message means the input passed, so CreateContent gets a complete param.
        ASSERT_FALSE(Logic::ValidateNodeFileParam(input, param)) << c.name;
        node.CreateContent(param);
        EXPECT_EQ(course.GetDatabase().GetNode(id).Type, c.type) << c.name;
        EXPECT_EQ(course.GetDatabase().GetOpenType(id), 1) << c.name;
        c.check(node.GetFolder(), course.GetDatabase().GetPath(id));
    }

    // A folder tree makes child sections with the filter's files.
    const int id = course.Add(3, "目录");
    CNodeFile node(course, id, "目录", NodeContentNone);
    NodeFileWizardInput input;
    input.nCreateType = CreateFromFolderTree;
    input.strImportFolder = At("tree");
    input.strFilterValue = "*.htm;*.html";
    NodeFileParam param;
    ASSERT_FALSE(Logic::ValidateNodeFileParam(input, param));
    // The folder tree adds child sections named after the subfolders that hold matching files, and
    // the section's own type stays NodeContentNone.
    node.CreateContent(param);
    EXPECT_EQ(course.ChildTitles(id), (std::vector<std::string>{"第一部分"}));
    EXPECT_EQ(course.GetDatabase().GetNode(id).Type, NodeContentNone);
}

TEST(SectionDialogsLogicTest, OpenTypeRadiosAndDeleteList)
{
    EXPECT_EQ(COpenTypeDlgLogic::RadioForOpenType(0), 1243);
    EXPECT_EQ(COpenTypeDlgLogic::RadioForOpenType(1), 1228);
    EXPECT_EQ(COpenTypeDlgLogic::RadioForOpenType(3), 1246);
    // Both 7 and -1 give the same id as type 0, so any open type without a radio of its own falls
    // back to type 0's radio.
    EXPECT_EQ(COpenTypeDlgLogic::RadioForOpenType(7), 1243);
    EXPECT_EQ(COpenTypeDlgLogic::RadioForOpenType(-1), 1243);
    EXPECT_EQ(COpenTypeDlgLogic::OpenTypeForRadio(1229), 2);
    // An id that is not one of the radios gives open type 0.
    EXPECT_EQ(COpenTypeDlgLogic::OpenTypeForRadio(1), 0);

    // An empty list shows placeholder text. Otherwise each name is followed by a newline, the last
    // name included.
    EXPECT_EQ(CConfirmDeleteDlgLogic::ListText({}), "<该栏目没有有内容的子栏目>");
    EXPECT_EQ(CConfirmDeleteDlgLogic::ListText({"甲", "乙"}), "甲\n乙\n");
}

}  // namespace
