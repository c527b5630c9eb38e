/*
 * Tests ChangeCourseTemplate on a temporary course, which moves a chosen template's eht folders
 * into the course's NodeResource and its Skin/Css into the courseware's Css, then stores the new
 * name through a callback. Each test starts from SetUp's course and templates and calls the change
 * through Change, which records every name given to the callback and answers with storeWorks. The
 * checks cover three things: the course's section folders survive a template that ships folders
 * with the same names, any failed copy puts the old files back and leaves nothing set aside, and
 * bad or unchanged names copy nothing.
 */
#include "coursestudio/TemplateSkinCopy.h"

#include "coursestore/SiteTemplates.h"
#include "foundation/FaultPoint.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Parent folders are created first, and the text is written in binary so its bytes land as given.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a missing file gives an empty string, which no check in this file
    // expects.
    return {std::istreambuf_iterator<char>(in), {}};
}

class TemplateSkinCopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A hostile template: eht folders named like sections 5 and 12 beside its own ones.
        const fs::path hostile = templatesRoot / "恶意";
        // Besides its shared folders this template carries N5 and n12 folders whose content must
        // never replace the course's sections.
        Write(hostile / "eht" / "htm" / "通用页面.htm", "<p>new</p>");
        Write(hostile / "eht" / "images" / "a.gif", "new image");
        Write(hostile / "eht" / "N5" / "Content.htm", "taken over");
        Write(hostile / "eht" / "n12" / "Content.htm", "taken over");
        Write(hostile / "Skin" / "Css" / "style.css", "new css");
        // This template has images but no Skin/Css, so the CSS copy is the step that fails.
        Write(templatesRoot / "无样式" / "eht" / "images" / "b.gif", "other image");

        // The course's files before any change: two sections, an old image and an old style sheet.
        Write(nodeResource / "N5" / "Content.htm", "section five");
        Write(nodeResource / "n12" / "Content.htm", "section twelve");
        Write(nodeResource / "images" / "old.gif", "old image");
        Write(courseware / "Css" / "old.css", "old css");
    }

    TemplateChange Change(const std::string& chosen)
    {
        // The callback records each name it is asked to store and returns storeWorks, so a test
        // can make storing fail.
        return ChangeCourseTemplate(current, chosen, templates, nodeResource, [this](const std::string& name) {
            stored.push_back(name);
            return storeWorks;
        });
    }

    Tamrovel::Testing::CTempFolder temp;
    fs::path templatesRoot = temp.Path() / "Templates";
    fs::path courseware = temp.Path() / "Course" / "Data" / "Courseware";
    fs::path nodeResource = courseware / "NodeResource";
    CSiteTemplates templates{templatesRoot};
    // The course's current template, which also appears in the failure message the tests check.
    std::string current = "简约蓝";
    std::vector<std::string> stored;
    bool storeWorks = true;
};

TEST_F(TemplateSkinCopyTest, HostileTemplateLeavesEverySectionIntact)
{
    const TemplateChange change = Change("恶意");
    EXPECT_EQ(change.result, TemplateChange::Done);
    EXPECT_EQ(change.message, "模板修改成功！");
    EXPECT_EQ(stored, (std::vector<std::string>{"恶意"}));
    EXPECT_EQ(Read(nodeResource / "N5" / "Content.htm"), "section five");
    EXPECT_EQ(Read(nodeResource / "n12" / "Content.htm"), "section twelve");
    // The images folder is replaced as a whole, so old.gif is gone and only the template's image
    // is left.
    EXPECT_EQ(Read(nodeResource / "images" / "a.gif"), "new image");
    EXPECT_FALSE(fs::exists(nodeResource / "images" / "old.gif"));
    EXPECT_EQ(Read(nodeResource / "htm" / "通用页面.htm"), "<p>new</p>");
    EXPECT_EQ(Read(courseware / "Css" / "style.css"), "new css");
    EXPECT_FALSE(fs::exists(courseware / "Css" / "old.css"));
    // Nothing set aside is left behind.
    std::vector<std::string> left;
    // Only Css and NodeResource may be left in the courseware folder, so nothing set aside during
    // the change stays behind.
    for (const auto& entry : fs::directory_iterator(courseware))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Css", "NodeResource"}));
}

TEST_F(TemplateSkinCopyTest, FailedCssCopyPutsTheOldTemplateBack)
{
    const TemplateChange change = Change("无样式");
    EXPECT_EQ(change.result, TemplateChange::Failed);
    EXPECT_EQ(change.caption, "错误");
    EXPECT_EQ(change.message, "拷贝Css失败！课程仍使用原模板\"简约蓝\"。");
    // The name is stored last: a copy that failed leaves it as it was.
    EXPECT_TRUE(stored.empty());
    // The old image and style sheet are back, and b.gif from the failed template was not kept.
    EXPECT_EQ(Read(nodeResource / "images" / "old.gif"), "old image");
    EXPECT_FALSE(fs::exists(nodeResource / "images" / "b.gif"));
    EXPECT_EQ(Read(courseware / "Css" / "old.css"), "old css");
    EXPECT_EQ(Read(nodeResource / "N5" / "Content.htm"), "section five");
}

// A disk that fills during the copies fails the change with the cause named; the course keeps
// its template, its files and nothing of the new ones, and the name is never stored.
TEST_F(TemplateSkinCopyTest, AFullDiskChangesNothingAndSaysSo)
{
    for (const int full : {1, 2, 4}) {
        SCOPED_TRACE(full);
        // The fault is armed anew for each value and disarmed straight after the change, so the
        // reads and listings that follow run without it.
        Tamrovel::Fault::Arm(full, Tamrovel::Fault::Action::NoSpace);
        const TemplateChange change = Change("恶意");
        Tamrovel::Fault::Disarm();
        EXPECT_EQ(change.result, TemplateChange::Failed);
        EXPECT_NE(change.message.find("磁盘空间不足"), std::string::npos) << change.message;
        EXPECT_TRUE(stored.empty());
        EXPECT_EQ(Read(nodeResource / "images" / "old.gif"), "old image");
        EXPECT_EQ(Read(courseware / "Css" / "old.css"), "old css");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(courseware))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Css", "NodeResource"}));
        // No entry of NodeResource may begin with a dot after a failed change.
        for (const auto& entry : fs::directory_iterator(nodeResource))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

TEST_F(TemplateSkinCopyTest, SameNameBadNameOrUnstoredNameChangeNothing)
{
    // Choosing the current template copies nothing and reports nothing.
    EXPECT_EQ(Change("简约蓝").result, TemplateChange::Unchanged);
    EXPECT_TRUE(Change("简约蓝").message.empty());
    // Names that climb out of the templates folder, hold a separator or are empty are refused.
    for (const char* bad : {"..", "../Course", "a/b", "a\\b", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Change(bad).result, TemplateChange::Failed);
    }
    // With storing refused the copies ran, since the callback got the name, but the result is
    // Unchanged with a message and the old style sheet is back in place.
    storeWorks = false;
    const TemplateChange unstored = Change("恶意");
    EXPECT_EQ(unstored.result, TemplateChange::Unchanged);
    EXPECT_FALSE(unstored.message.empty());
    // Exactly one name is recorded because every earlier call either was Unchanged or Failed
    // before reaching the store.
    EXPECT_TRUE(stored.size() == 1u && stored[0] == "恶意");
    EXPECT_EQ(Read(courseware / "Css" / "old.css"), "old css");

    struct Case {
        const char* name;
        bool section;
    };
    // A section folder name is N or n followed by digits only: N alone, a trailing letter, another
    // first letter or a plain word do not count.
    for (const Case& c : {Case{"N5", true}, Case{"n12", true}, Case{"N", false}, Case{"N5a", false},
                          Case{"images", false}, Case{"M5", false}}) {
        EXPECT_EQ(IsSectionFolderName(c.name), c.section) << c.name;
    }
}

}  // namespace
