// The dialogs' logic without windows: the proposed target folder name and the boxes that end a run.
#include "converters/ProjectUpgrade.h"
#include "converters/UpgradeDlgLogic.h"
#include "converters/WctImportDlgLogic.h"

#include "support/LegacyFixture.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace ConvertersTest;

TEST(UpgradeDlgLogic, CourseNameBecomesOneFolderName)
{
    // Each pair is a course name and the folder it becomes. "a/b\c" has both separators replaced,
    // ".." strips to empty and falls back to the stem "old", and "../../etc" keeps its inner dots
    // as "_.._etc".
    const std::vector<std::pair<std::string, std::string>> table = {
        {"数据结构", "数据结构"}, {"a/b\\c", "a_b_c"}, {"..", "old"},        {".hidden", "hidden"},
        {"../../etc", "_.._etc"}, {"", "old"},         {"C'语言", "C'语言"},
    };
    for (const auto& [name, folder] : table)
        EXPECT_EQ(CUpgradeDlgLogic::FolderNameOf(name, "/x/old.ktp"), folder) << name;
    // Built with an explicit length of 3 so that the NUL inside the name reaches FolderNameOf and
    // becomes "_".
    EXPECT_EQ(CUpgradeDlgLogic::FolderNameOf(std::string("a\0b", 3), "/x/old.ktp"), "a_b");
    // The stem of "..ktp" is ".", which strips to empty, so the fixed fallback name is used.
    EXPECT_EQ(CUpgradeDlgLogic::FolderNameOf("", "/x/..ktp"), "课程");

    const fs::path root = MakeTestFolder("dialog-logic");
    const fs::path project = MakeLegacyProject(root, "网络/课程", "师");
    // The course name read from the project file is used in place of the file's own name, with its
    // "/" replaced.
    EXPECT_EQ(CUpgradeDlgLogic::TargetFolderName(project), "网络_课程");
    ASSERT_TRUE(CUpgradeDlgLogic::CheckProjectChosen("").has_value());
    EXPECT_EQ(CUpgradeDlgLogic::CheckProjectChosen("")->text, "请您先选择工程文件！");
    EXPECT_FALSE(CUpgradeDlgLogic::CheckProjectChosen(project.string()).has_value());
}

TEST(UpgradeDlgLogic, BoxesThatEndARun)
{
    const fs::path root = MakeTestFolder("dialog-logic-run");
    const fs::path project = MakeLegacyProject(root / "old", "课程", "师");
    CUpgradeDlgLogic logic(SUITE_PROGRAM_DIR);
    Tamrovel::Message message = logic.Upgrade(project.string(), (root / "new").string(), nullptr);
    // The error is the CRunException's own text under the caption "错误", and Succeeded stays false.
    EXPECT_EQ(message.text, "打开源数据库失败！");
    EXPECT_EQ(message.caption, "错误");
    EXPECT_EQ(message.icon, Tamrovel::MessageIcon::Error);
    EXPECT_FALSE(logic.Succeeded());
    // The failed run left no target, so the same one is taken again; an existing one is refused.
    message = logic.Upgrade(project.string(), (root / "new").string(), nullptr);
    EXPECT_EQ(message.text, "打开源数据库失败！");
    fs::create_directories(root / "new");
    // The same target now exists as a folder, so the run is refused with CProjectUpgrade's
    // existing-target text.
    message = logic.Upgrade(project.string(), (root / "new").string(), nullptr);
    EXPECT_EQ(message.text, CProjectUpgrade::ExistingTargetText(root / "new"));
    EXPECT_EQ(message.caption, "错误");

    CWctImportDlgLogic import(SUITE_PROGRAM_DIR);
    ASSERT_TRUE(CWctImportDlgLogic::CheckInput("", "").has_value());
    EXPECT_EQ(CWctImportDlgLogic::CheckInput("", "")->caption, "提示");
    EXPECT_EQ(CWctImportDlgLogic::CheckInput("", "")->icon, Tamrovel::MessageIcon::Warning);
    const fs::path course = MakeCourse(root / "course", 3, "课程", "师");
    // The root folder has no imsmanifest.xml, so the failure text names that file.
    message = import.Import(root.string(), course.string(), nullptr);
    EXPECT_EQ(message.caption, "错误");
    EXPECT_NE(message.text.find("imsmanifest.xml"), std::string::npos) << message.text;
    EXPECT_FALSE(import.Succeeded());

    // Nothing to import is a failure, not "ok!" with no sections.
    WriteBytes(root / "bare" / "imsmanifest.xml", "<manifest><resources/></manifest>");
    message = import.Import((root / "bare").string(), course.string(), nullptr);
    EXPECT_EQ(message.caption, "错误");
    EXPECT_EQ(message.icon, Tamrovel::MessageIcon::Error);
    EXPECT_EQ(message.text.find("ok!"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("没有可导入的栏目"), std::string::npos) << message.text;
    EXPECT_FALSE(import.Succeeded());
}
