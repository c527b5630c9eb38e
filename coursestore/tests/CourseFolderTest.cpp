/*
 * Tests how CCourseFolder turns a project file path into the course folder, data, resource, info
 * and database paths, refuses names that cannot be folder names, and creates the course root with
 * its sibling folders. It also tests how CCourseStatsFile writes and reads its one-line statistics
 * file. Folder creation runs inside a CTempFolder, so each test works on its own scratch tree, and
 * the failure cases check both the thrown CRunException and what is left on disk. The stats tests
 * write raw bytes with WriteBytes and read them through Read, so they pin the exact file format,
 * including how short, long and malformed lines read back.
 */
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseStatsFile.h"
#include "coursestore/NewCourseParams.h"
#include "foundation/Exception.h"

#include "support/TempCourse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

namespace fs = std::filesystem;

TEST(CourseFolder, DerivesEveryPathFromTheProjectFile)
{
    // The folder is the parent of the project file. A true argument only adds the trailing
    // separator, and every data path hangs below the Data folder.
    const CCourseFolder folder("/courses/物理/课程网站/物理.ktp");
    EXPECT_EQ(folder.GetFolder(), fs::path("/courses/物理/课程网站"));
    EXPECT_EQ(folder.GetFolder(true), fs::path("/courses/物理/课程网站/"));
    EXPECT_EQ(folder.GetDataFolder(), fs::path("/courses/物理/课程网站/Data"));
    EXPECT_EQ(folder.GetDataFolder(true), fs::path("/courses/物理/课程网站/Data/"));
    EXPECT_EQ(folder.GetNodeResourceFolder(true), fs::path("/courses/物理/课程网站/Data/Courseware/NodeResource/"));
    EXPECT_EQ(folder.GetDataInfoPath(), fs::path("/courses/物理/课程网站/Data/DataInfo.dti"));
    EXPECT_EQ(folder.GetDatabasePath(), fs::path("/courses/物理/课程网站/Data/DataBase/KTCourse.mdb"));
    // MakeProjectPath is the reverse of the derivation above: it joins folder and name and adds
    // the .ktp extension, and a folder that already ends in a slash gives the same result.
    EXPECT_EQ(CCourseFolder::MakeProjectPath("/courses/物理/课程网站/", "物理"),
              fs::path("/courses/物理/课程网站/物理.ktp"));
}

TEST(CourseFolder, ProposesAFolderOnlyForNamesThatAreFolderNames)
{
    // The proposal nests the course name, then 课程网站, below the base folder, so the course root
    // sits two levels down.
    EXPECT_EQ(CCourseFolder::ProposeCourseFolder("/bin/Projects/", "大学语文"),
              fs::path("/bin/Projects/大学语文/课程网站"));
    // Empty, dot, dot-dot and any name holding either kind of slash must each throw with the
    // folder-name message; reaching ADD_FAILURE means one was accepted.
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "../x"}) {
        try {
            CCourseFolder::ProposeCourseFolder("/bin/Projects", name);
            ADD_FAILURE() << name;
        } catch (const Tamrovel::CRunException& failure) {
            EXPECT_NE(std::string(failure.what()).find("不能用作文件夹名"), std::string::npos) << failure.what();
        }
    }
    EXPECT_THROW(CCourseFolder::MakeProjectPath("/x", ".."), Tamrovel::CRunException);
    // A dot inside a name and a space are still accepted; only the names refused above fail.
    EXPECT_TRUE(CCourseFolder::IsUsableFolderName("a.b c"));
}

TEST(CourseFolder, MakesTheCourseRootAndItsThreeFoldersAndOnlyTakesBackItsOwn)
{
    CTempFolder temp;
    NewCourseParams params;
    // The trailing slash on the course folder must not change which parent is used: b receives all
    // three sibling folders.
    params.CourseFolder = temp / "a" / "b" / "课程网站/";
    const auto made = CCourseFolder::CreateCourseFolders(params);
    // Neither a nor b existed before, so the returned list starts with the topmost folder created,
    // a.
    EXPECT_EQ(made.front(), temp / "a");
    for (const char* name : {"课程网站", "申报网站", "合成"})
        EXPECT_TRUE(fs::is_directory(temp / "a" / "b" / name)) << name;

    // An existing "申报网站" counts as made; a file in the way of "合成" fails.
    fs::create_directories(temp / "c" / "申报网站");
    params.CourseFolder = temp / "c" / "课程网站";
    // With c already present, the call returns two entries, fewer than the three folders it makes
    // sure exist.
    EXPECT_EQ(CCourseFolder::CreateCourseFolders(params).size(), 2u);
    fs::create_directories(temp / "d");
    WriteBytes(temp / "d" / "合成", "x");
    params.CourseFolder = temp / "d" / "课程网站";
    // A plain file named 合成 blocks that folder, so the call throws. Afterwards the 课程网站 it had
    // made is gone, while the blocking file, which it did not make, stays.
    EXPECT_THROW(CCourseFolder::CreateCourseFolders(params), Tamrovel::CRunException);
    EXPECT_FALSE(fs::exists(temp / "d" / "课程网站"));
    EXPECT_TRUE(fs::exists(temp / "d" / "合成"));
}

TEST(CourseStatsFile, WritesOneLineInTheCLocaleAndReadsItBack)
{
    CTempFolder temp;
    const CCourseStatsFile file(temp / "DataInfo.dti");
    // Reading a file that does not exist yet gives Count -1, the unknown value.
    EXPECT_EQ(file.Read().Count, -1);
    // A decimal comma locale must not change the file.
    const char* locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Under a locale with decimal commas, a locale-aware format would add a comma inside the size.
    // setlocale returns null when that locale is missing, and the test then simply runs in C.
    EXPECT_TRUE(file.Write({12, 1234.5, -1}));
    // C is restored only when the switch succeeded, since otherwise the locale never changed.
    if (locale)
        std::setlocale(LC_ALL, "C");
    // The file order is Count, Changed, Size, while the Write argument order is Count, Size,
    // Changed; the size is printed here with six decimals.
    EXPECT_EQ(ReadBytes(temp / "DataInfo.dti"), "12,-1,1234.500000");
    const CourseStats stats = file.Read();
    EXPECT_EQ(stats.Count, 12);
    EXPECT_EQ(stats.Changed, -1);
    EXPECT_DOUBLE_EQ(stats.Size, 1234.5);
}

TEST(CourseStatsFile, ALineWithoutExactlyThreeFieldsReadsAsUnknown)
{
    CTempFolder temp;
    const CCourseStatsFile file(temp / "DataInfo.dti");
    const struct {
        const char* bytes;
        int count;
        int changed;
        double size;
    } cases[] = {
        {"5,3", -1, -1, -1.0}, {"5,3,1,2", -1, -1, -1.0},           {"", -1, -1, -1.0},
        {"5,3,", 5, 3, 0.0},   {"x,3,12.5abc\r\nnext", 0, 3, 12.5}, {" 7,-2, 1e3", 7, -2, 1000.0},
    };
    // Two or four fields, or an empty file, read as -1 everywhere. With exactly three fields, each
    // is parsed on its own: an empty or non-numeric field gives 0, trailing junk and later lines
    // are ignored, and leading spaces and exponent notation are accepted.
    for (const auto& c : cases) {
        WriteBytes(temp / "DataInfo.dti", c.bytes);
        const CourseStats stats = file.Read();
        EXPECT_EQ(stats.Count, c.count) << c.bytes;
        EXPECT_EQ(stats.Changed, c.changed) << c.bytes;
        EXPECT_DOUBLE_EQ(stats.Size, c.size) << c.bytes;
    }
}

TEST(CourseStatsFile, AFileThatCannotBeOpenedIsNotWritten)
{
    CTempFolder temp;
    const CCourseStatsFile missing(temp / "no" / "such" / "DataInfo.dti");
    // Write reports false rather than creating the missing folders.
    EXPECT_FALSE(missing.Write({1, 2.0, 3}));
}
