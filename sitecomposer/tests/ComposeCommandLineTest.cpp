/*
 * These tests cover ComposeCommandLine. Parse takes a path ending in exactly "|H" (mode 1) or "|S"
 * (mode 0) as the course-site project, and other non-empty text without "|", even "whatever.txt",
 * as the application project. It refuses the rest, leaving both paths empty and mode 1.
 * FileNameArgument picks the argument to parse, and the run-kind queries follow from the parse.
 */
#include "sitecomposer/ComposeCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* arg;
    bool valid;
    const char* apply;
    const char* book;
    int mode;
};

// A suffix must be a single capital H or S right after one "|". Lowercase, two letters, a second
// "|", an empty suffix, a blank before it and an empty path are all refused.
const Case kCases[] = {
    {"D:\\课程\\A\\课程网站\\A.ktp|H", true, "", "D:\\课程\\A\\课程网站\\A.ktp", 1},
    {"D:\\课程\\A\\课程网站\\A.ktp|S", true, "", "D:\\课程\\A\\课程网站\\A.ktp", 0},
    {"/home/t/Projects/A/课程网站/A.ktp|H", true, "", "/home/t/Projects/A/课程网站/A.ktp", 1},
    {"D:\\课程\\A\\申报网站\\A.dcp", true, "D:\\课程\\A\\申报网站\\A.dcp", "", 1},
    {"whatever.txt", true, "whatever.txt", "", 1},
    {"|H", false, "", "", 1},
    {"A.ktp|h", false, "", "", 1},
    {"A.ktp|HS", false, "", "", 1},
    {"A.ktp|S|H", false, "", "", 1},
    {"A.ktp|", false, "", "", 1},
    {"A.ktp| H", false, "", "", 1},
    {"", false, "", "", 1},
};

TEST(ComposeCommandLineTest, ParsesTheThreeFormsAndRefusesTheRest)
{
    for (const Case& c : kCases) {
        ComposeCommandLine line;
        EXPECT_EQ(line.Parse(c.arg), c.valid) << c.arg;
        EXPECT_EQ(line.m_strApplyProject, c.apply) << c.arg;
        EXPECT_EQ(line.m_strBookProject, c.book) << c.arg;
        EXPECT_EQ(line.m_nMode, c.mode) << c.arg;
    }
}

TEST(ComposeCommandLineTest, TheFileNameIsTheFirstArgumentThatIsNoFlag)
{
    // Enclosing quotes are stripped, a lone quote stays, arguments starting with "-" are skipped,
    // and with nothing left the name is empty.
    EXPECT_EQ(ComposeCommandLine::FileNameArgument({"\"A B.ktp|H\""}), "A B.ktp|H");
    EXPECT_EQ(ComposeCommandLine::FileNameArgument({"--verbose", "a.dcp", "b.ktp|H"}), "a.dcp");
    EXPECT_EQ(ComposeCommandLine::FileNameArgument({"\""}), "\"");
    EXPECT_EQ(ComposeCommandLine::FileNameArgument({}), "");
    EXPECT_EQ(ComposeCommandLine::FileNameArgument({"-x"}), "");
}

TEST(ComposeCommandLineTest, KindsOfRun)
{
    ComposeCommandLine html, package, apply;
    ASSERT_TRUE(html.Parse("a.ktp|H"));
    ASSERT_TRUE(package.Parse("a.ktp|S"));
    ASSERT_TRUE(apply.Parse("a.dcp"));
    EXPECT_TRUE(html.IsHtmlSiteRun());
    EXPECT_FALSE(html.IsClassroomPackageRun());
    EXPECT_TRUE(package.IsClassroomPackageRun());
    EXPECT_TRUE(apply.IsApplySiteRun());
    EXPECT_FALSE(apply.IsHtmlSiteRun());
}

}  // namespace
