// Files opened in their own program through the desktop's default applications, and the folder
// watch that keeps Book.Size current meanwhile. The desktop here is a private one: its only
// program for text files is a script of the desktop test kit.

#include "coursestore/NodeFile.h"
#include "desktop/FileType.h"
#include "desktop/tests/support/PrivateDesktop.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(NewPrivateDesktop());

}  // namespace

TEST(OutsideEdit, SavingInTheOutsideProgramUpdatesTheSize)
{
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("文件");
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.strOutsideFile = MakeFile(course / "in/notes.txt", "notes").string();
    section.CreateContent(param);
    ASSERT_EQ(course.GetDatabase().GetFieldValue(section.GetId(), "Size").ToDouble(), 5.0);

    section.EditWithOutsideProgram();
    EXPECT_TRUE(section.IsWatching());
    ASSERT_TRUE(Eventually([&] { return ReadBytes(PrivateDesktop() / "opened.txt") == section.GetContentPath(); }));
    // The watch only reports; the size is stored here, on the course's own thread.
    ASSERT_TRUE(Eventually([&] {
        for (int id : course.TakeChangedNodes())
            CNodeFile::UpdateNodeSize(course, id);
        return course.GetDatabase().GetFieldValue(section.GetId(), "Size").ToDouble() == 12.0;
    }));

    // A change in a sub-folder counts as well; the second edit (" edited" again) starts no second watch.
    section.EditWithOutsideProgram();
    MakeFile(section.GetFolder() / "pictures/a.png", "png");
    EXPECT_TRUE(Eventually([&] {
        for (int id : course.TakeChangedNodes())
            CNodeFile::UpdateNodeSize(course, id);
        return course.GetDatabase().GetFieldValue(section.GetId(), "Size").ToDouble() == 22.0;
    }));
    EXPECT_TRUE(section.IsWatching());

    EXPECT_TRUE(section.Delete());
    EXPECT_FALSE(section.IsWatching());
}

TEST(OutsideEdit, FileWithoutAnyProgramStillGetsItsWatch)
{
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("文件");
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.strOutsideFile = MakeFile(course / "in/data.suite-unknown-type", std::string("\0\1\2\3", 4)).string();
    section.CreateContent(param);
    EXPECT_FALSE(Tamrovel::OpenWithEditor(section.GetContentPath()));
    section.EditWithOutsideProgram();
    EXPECT_TRUE(section.IsWatching());
}
