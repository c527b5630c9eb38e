/*
 * Tests of the recent-course list. Add records a course in the settings and moves it to the front
 * of the list, and Rebuild reads the list back from the ini, dropping files that no longer exist.
 * Each entry is shown as a menu item: its command id, counted from the first entry, leads back to
 * the path that was kept, and the label is that path with its menu marks escaped. The pop-up menu
 * is enabled only while the list has entries.
 */
#include "coursestudio/RecentCourseList.h"
#include "support/StudioFolder.h"

#include <gtest/gtest.h>

TEST(RecentCourseListTest, MenuOpensTheKeptPathWhateverTheLabel)
{
    CStudioFolder folder;
    const auto plain = folder.Course("plain/A.ktp");
    const auto amp = folder.Course("R&D/B.ktp");
    const auto under = folder.Course("my_course/C_1.ktp");
    const auto both = folder.Course("a&&b_c/课程 & 设计.ktp");
    CAppInfo settings = folder.Settings();
    CRecentCourseList list;
    // The most recent course comes first, so adding in this order lists both, under, amp and then
    // plain, as the table below expects.
    for (const auto& path : {plain, amp, under, both})
        list.Add(settings, path);

    ASSERT_EQ(list.Paths().size(), 4u);
    EXPECT_TRUE(list.IsMenuEnabled());
    struct Case {
        std::filesystem::path path;
        std::string label;
    };
    // A label doubles every '&', so "a&&b_c" shows as "a&&&&b_c" and "R&D" as "R&&D". A '_' stays
    // as it is, and the command still opens the path as it was kept.
    const Case expected[] = {
        {both, folder.Path().string() + "/a&&&&b_c/课程 && 设计.ktp"},
        {under, folder.Path().string() + "/my_course/C_1.ktp"},
        {amp, folder.Path().string() + "/R&&D/B.ktp"},
        {plain, folder.Path().string() + "/plain/A.ktp"},
    };
    // The command ids run on from 32858 for index 0, so the four entries take 32858 to 32861.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list.CommandId(i), 32858 + static_cast<int>(i));
        EXPECT_EQ(list.MenuLabel(i), expected[i].label);
        EXPECT_EQ(list.PathForCommand(list.CommandId(i)), expected[i].path);
    }
    // One id below the first and one past the fourth both give no path.
    EXPECT_FALSE(list.PathForCommand(32857));
    EXPECT_FALSE(list.PathForCommand(32862));
}

TEST(RecentCourseListTest, EscapesMnemonicAndAcceleratorMarks)
{
    // Each '&' is doubled and a tab becomes a blank. A '_' is left as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b.ktp", "/a/b.ktp"},
        {"/R&D/b.ktp", "/R&&D/b.ktp"},
        {"/&&/_.ktp", "/&&&&/_.ktp"},
        {"/a\tb/c.ktp", "/a b/c.ktp"},
    };
    for (const auto& [path, label] : cases)
        EXPECT_EQ(CRecentCourseList::EscapeMenuLabel(path), label) << path;
}

TEST(RecentCourseListTest, DeletedFileLeavesTheListAtTheNextRebuild)
{
    CStudioFolder folder;
    const auto a = folder.Course("A/A.ktp");
    const auto b = folder.Course("B/B.ktp");
    // Recent0 is read as the first entry, so b takes the first command id.
    folder.WriteIni("[RecentProject]\r\nRecent0=" + b.string() + "\r\nRecent1=" + a.string() + "\r\n");
    CRecentCourseList list;
    list.Rebuild(folder.Settings());
    ASSERT_EQ(list.Paths().size(), 2u);

    std::filesystem::remove(b);
    // Removing a file does not change the list by itself. Only a Rebuild drops it, after which a
    // moves up to the first id.
    EXPECT_EQ(list.PathForCommand(32858), b) << "the menu keeps what it showed until it is rebuilt";
    list.Rebuild(folder.Settings());
    ASSERT_EQ(list.Paths().size(), 1u);
    EXPECT_EQ(list.PathForCommand(32858), a);

    std::filesystem::remove(a);
    list.Rebuild(folder.Settings());
    EXPECT_TRUE(list.Paths().empty());
    EXPECT_FALSE(list.IsMenuEnabled()) << "the pop-up is grey without entries";
}

TEST(RecentCourseListTest, AddWritesTheIniMostRecentFirst)
{
    CStudioFolder folder;
    CAppInfo settings = folder.Settings();
    CRecentCourseList list;
    std::vector<std::filesystem::path> courses;
    for (const char* name : {"A", "B", "C", "D", "E"})
        courses.push_back(folder.Course(std::string(name) + "/" + name + ".ktp"));
    for (const auto& course : courses)
        list.Add(settings, course);
    // Adding C again moves it to the front instead of listing it twice. Only four entries are
    // kept, so A, the oldest of the five, is dropped.
    list.Add(settings, courses[2]);

    const std::vector<std::filesystem::path> expected = {courses[2], courses[4], courses[3], courses[1]};
    EXPECT_EQ(list.Paths(), expected);
    const std::string ini = folder.ReadUserIni();
    // Recent0 holds the newest course and Recent3 the oldest one kept. The last project is always
    // the course added last.
    EXPECT_NE(ini.find("Recent0=" + courses[2].string()), std::string::npos) << ini;
    EXPECT_NE(ini.find("Recent3=" + courses[1].string()), std::string::npos) << ini;
    EXPECT_EQ(folder.Settings().GetLastProject(), courses[2]);
}
