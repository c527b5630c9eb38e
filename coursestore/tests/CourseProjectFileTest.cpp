/*
 * Tests reading, setting and writing the course project file, an INI-style text in CP936 with CRLF
 * line ends and the sections [Course], [Template], [TvkSynchro] and [Compile]. Each test writes
 * raw bytes into a temporary folder, binds a CCourseProjectFile to the path with Named, then
 * checks Read, the getters, the setters' refusals and the exact bytes Write leaves. The write
 * tests require that a rewrite changes only the values set and keeps every other line byte for
 * byte. They also require that the whole file goes out through one temporary renamed onto the
 * target, and that any failure leaves the old file and no temporary. The last test checks that
 * RemoveKilledWrites clears what dead writers left and spares the rest.
 */
#include "coursestore/CourseProjectFile.h"
#include "foundation/AtomicFile.h"
#include "foundation/FaultPoint.h"
#include "foundation/Text.h"
#include "foundation/tests/support/KilledWriter.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using Tamrovel::ToCp936;

namespace {

// The fixture as CP936 bytes with CRLF line ends, the form the reader and writer handle; the
// leading comment line carries no key, so the rewrite test can show that such lines survive a
// write unchanged.
const std::string FullFile = ToCp936("; 课程文件\r\n"
                                     "[Course]\r\n"
                                     "Id=42\r\n"
                                     "Name=大学物理\r\n"
                                     "TeacherName=张老师\r\n"
                                     "[Template]\r\n"
                                     "Name=蓝色经典\r\n"
                                     "[TvkSynchro]\r\n"
                                     "Server=http://127.0.0.1:8080/\r\n"
                                     "UserName=zhang\r\n"
                                     "[Compile]\r\n"
                                     "LastDir=/home/zhang/合成\r\n");

// Binds a fresh object to a path without reading it; SetFileName must accept the path, so every
// caller starts from a named, unread file and decides itself whether to call Read.
CCourseProjectFile Named(const std::filesystem::path& path)
{
    CCourseProjectFile file;
    EXPECT_TRUE(file.SetFileName(path));
    return file;
}

}  // namespace

// Values come back as UTF-8 although the file holds CP936, so Read converts each one; Id is parsed
// into a number, 42 here.
TEST(CourseProjectFile, ReadsEveryKey)
{
    CTempFolder folder;
    WriteBytes(folder / "大学物理.ktp", FullFile);
    CCourseProjectFile file = Named(folder / "大学物理.ktp");
    ASSERT_TRUE(file.Read());
    const CourseInfo info = file.GetCourseInfo();
    EXPECT_EQ(info.Id, 42);
    EXPECT_EQ(info.Name, "大学物理");
    EXPECT_EQ(info.TeacherName, "张老师");
    EXPECT_EQ(file.GetTemplateName(), "蓝色经典");
    EXPECT_EQ(file.GetSynchroServer(), "http://127.0.0.1:8080/");
    EXPECT_EQ(file.GetSynchroUserName(), "zhang");
    EXPECT_EQ(file.GetLastDir(), "/home/zhang/合成");
}

// [Template] is optional: a complete [Course] alone is enough for Read to succeed, and the
// template name is then empty.
TEST(CourseProjectFile, ValidWithoutTemplateSection)
{
    CTempFolder folder;
    WriteBytes(folder / "a.ktp", "[Course]\r\nId=7\r\nName=Physics\r\nTeacherName=Li\r\n");
    CCourseProjectFile file = Named(folder / "a.ktp");
    EXPECT_TRUE(file.Read());
    EXPECT_EQ(file.GetTemplateName(), "");
}

// A course reads only with a positive numeric Id, a name and a teacher name: Ids 0, -3 and abc, a
// missing Name key, an empty TeacherName and an empty section each make Read fail. A missing file
// fails too and leaves Id at 0.
TEST(CourseProjectFile, InvalidCoursesDoNotRead)
{
    CTempFolder folder;
    for (const char* course :
         {"Id=0\r\nName=a\r\nTeacherName=b", "Id=-3\r\nName=a\r\nTeacherName=b", "Id=abc\r\nName=a\r\nTeacherName=b",
          "Id=5\r\nTeacherName=b", "Id=5\r\nName=a\r\nTeacherName=", ""}) {
        // The same path is rewritten each round, and a fresh object per round keeps one case's
        // state out of the next.
        WriteBytes(folder / "c.ktp", std::string("[Course]\r\n") + course + "\r\n");
        CCourseProjectFile file = Named(folder / "c.ktp");
        EXPECT_FALSE(file.Read()) << course;
    }
    CCourseProjectFile missing = Named(folder / "missing.ktp");
    EXPECT_FALSE(missing.Read());
    EXPECT_EQ(missing.GetCourseInfo().Id, 0);
}

// A setter given an empty or invalid value returns false and keeps the value it had, so a refused
// call never blanks a field; course info is refused whole when its Id is 0 or its name is empty.
TEST(CourseProjectFile, SettersRefuseEmptyAndInvalidValues)
{
    CCourseProjectFile file;
    EXPECT_FALSE(file.SetFileName(""));
    ASSERT_TRUE(file.SetCourseInfo({9, "化学", "王老师"}));
    EXPECT_FALSE(file.SetCourseInfo({0, "别的", "别人"}));
    EXPECT_FALSE(file.SetCourseInfo({9, "", "别人"}));
    EXPECT_EQ(file.GetCourseInfo().Name, "化学");
    ASSERT_TRUE(file.SetTemplateName("默认"));
    EXPECT_FALSE(file.SetTemplateName(""));
    EXPECT_EQ(file.GetTemplateName(), "默认");
    ASSERT_TRUE(file.SetSynchroServer("server"));
    EXPECT_FALSE(file.SetSynchroServer(""));
    EXPECT_EQ(file.GetSynchroServer(), "server");
    ASSERT_TRUE(file.SetSynchroUserName("user"));
    EXPECT_FALSE(file.SetSynchroUserName(""));
    EXPECT_EQ(file.GetSynchroUserName(), "user");
    ASSERT_TRUE(file.SetLastDir("/tmp/out"));
    EXPECT_FALSE(file.SetLastDir(""));
    EXPECT_EQ(file.GetLastDir(), "/tmp/out");
}

// Write after Read changes only what was set: the expected bytes are the fixture with just the
// template name swapped, so order, the comment line, CRLF and the server value (its empty
// replacement was refused) all stay.
TEST(CourseProjectFile, RewriteKeepsTheOtherKeysAndLines)
{
    CTempFolder folder;
    WriteBytes(folder / "p.ktp", FullFile);
    CCourseProjectFile file = Named(folder / "p.ktp");
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(file.SetTemplateName("绿色"));
    EXPECT_FALSE(file.SetSynchroServer(""));
    ASSERT_TRUE(file.Write()) << file.GetLastError();

    std::string expected = FullFile;
    // The swap is done on CP936 bytes, so the check stays a byte comparison with the file on disk.
    expected.replace(expected.find(ToCp936("蓝色经典")), ToCp936("蓝色经典").size(), ToCp936("绿色"));
    EXPECT_EQ(ReadBytes(folder / "p.ktp"), expected);

    CCourseProjectFile again = Named(folder / "p.ktp");
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetTemplateName(), "绿色");
    EXPECT_EQ(again.GetSynchroServer(), "http://127.0.0.1:8080/");
    EXPECT_EQ(again.GetLastDir(), "/home/zhang/合成");
}

// Without a Read, Write builds the whole file from the values set; a key never set, such as
// LastDir, is still written empty in its section, and the apostrophe and Chinese text survive the
// CP936 round trip.
TEST(CourseProjectFile, WritesANewFileFromScratch)
{
    CTempFolder folder;
    CCourseProjectFile file = Named(folder / "新课程.ktp");
    ASSERT_TRUE(file.SetCourseInfo({101, "O'Brien 英语", "李老师"}));
    ASSERT_TRUE(file.SetTemplateName("默认模板"));
    ASSERT_TRUE(file.Write()) << file.GetLastError();
    const std::string bytes = ReadBytes(folder / "新课程.ktp");
    EXPECT_NE(bytes.find("[Course]\r\nId=101\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(ToCp936("Name=O'Brien 英语\r\n")), std::string::npos);
    EXPECT_NE(bytes.find("[Compile]\r\nLastDir=\r\n"), std::string::npos);

    CCourseProjectFile again = Named(folder / "新课程.ktp");
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetCourseInfo().Name, "O'Brien 英语");
    EXPECT_EQ(again.GetCourseInfo().TeacherName, "李老师");
    EXPECT_EQ(again.GetTemplateName(), "默认模板");
    // Only the project file is left in the folder, so the write's temporary did not stay behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no scratch file is left";
}

// Each case makes one valid change, then one the file cannot hold: a CR or LF inside a value,
// which would split it into new lines such as a second [Course], or a character without a CP936
// form. Write must fail with an error text, leave the old bytes and leave no temporary.
TEST(CourseProjectFile, AFailedWriteLeavesTheOldFile)
{
    CTempFolder folder;
    struct Case {
        const char* what;
        std::function<void(CCourseProjectFile&)> change;
    };
    const std::vector<Case> cases = {
        {"line feed in a value", [](CCourseProjectFile& f) { f.SetSynchroUserName("zhang\r\n[Course]\r\nId=1"); }},
        {"carriage return in a value", [](CCourseProjectFile& f) { f.SetLastDir("/a\rb"); }},
        {"text outside CP936", [](CCourseProjectFile& f) { f.SetTemplateName("模板😀"); }},
    };
    for (const auto& test : cases) {
        WriteBytes(folder / "p.ktp", FullFile);
        CCourseProjectFile file = Named(folder / "p.ktp");
        ASSERT_TRUE(file.Read());
        ASSERT_TRUE(file.SetTemplateName("先改这个"));
        test.change(file);
        EXPECT_FALSE(file.Write()) << test.what;
        EXPECT_FALSE(file.GetLastError().empty()) << test.what;
        EXPECT_EQ(ReadBytes(folder / "p.ktp"), FullFile) << test.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << test.what;
    }
}

TEST(CourseProjectFile, WithoutAValidCourseNothingIsWritten)
{
    // A read that failed leaves no course; writing then would blank the file's course and template.
    CTempFolder folder;
    WriteBytes(folder / "p.ktp", FullFile);
    CCourseProjectFile file = Named(folder / "p.ktp");
    ASSERT_TRUE(file.SetLastDir("/tmp/合成"));
    // Only LastDir was set and nothing was read, so there is no valid course and Write refuses
    // before touching the disk.
    EXPECT_FALSE(file.Write());
    EXPECT_FALSE(file.GetLastError().empty());
    EXPECT_EQ(ReadBytes(folder / "p.ktp"), FullFile);
}

// Write fails on a file whose mode has no write bit and keeps its bytes; into a folder that does
// not exist it fails without creating any of the missing folders.
TEST(CourseProjectFile, ReadOnlyFileOrMissingFolderIsNotWritten)
{
    CTempFolder folder;
    WriteBytes(folder / "ro.ktp", FullFile);
    std::filesystem::permissions(folder / "ro.ktp",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    CCourseProjectFile file = Named(folder / "ro.ktp");
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(file.SetTemplateName("新"));
    EXPECT_FALSE(file.Write());
    EXPECT_EQ(ReadBytes(folder / "ro.ktp"), FullFile);

    CCourseProjectFile nowhere = Named(folder / "no" / "such" / "folder.ktp");
    ASSERT_TRUE(nowhere.SetCourseInfo({1, "a", "b"}));
    EXPECT_FALSE(nowhere.Write());
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

namespace {

// The steps of the file work between its making and its end (the fault seam's record).
class CSteps : public Tamrovel::Fault::IRecorder {
public:
    // Registering in the constructor and clearing in the destructor limits the record to the steps
    // taken while this object lives.
    CSteps() { Tamrovel::Fault::SetRecorder(this); }
    ~CSteps() override { Tamrovel::Fault::SetRecorder(nullptr); }
    void Record(Tamrovel::Fault::Op op, std::string_view path, std::string_view to) override
    {
        // The views are copied into owned strings, since a string_view keeps nothing alive after
        // the call returns.
        steps.push_back({op, std::string(path), std::string(to)});
    }
    struct Step {
        Tamrovel::Fault::Op op;
        std::string path, to;
    };
    std::vector<Step> steps;
};

}  // namespace

// A change is one write of the whole file: one temporary beside it, renamed onto it once, so a
// kill leaves the old file or the new one and at most that temporary.
TEST(CourseProjectFile, AChangeIsOneWriteOfTheWholeFile)
{
    CTempFolder folder;
    const std::filesystem::path project = folder / "p.ktp";
    WriteBytes(project, FullFile);
    CCourseProjectFile file = Named(project);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(file.SetTemplateName("新模板"));
    ASSERT_TRUE(file.SetLastDir("/home/zhang/新合成"));
    // The recorder is made after Read and the setters, so it records only the steps of Write.
    CSteps record;
    ASSERT_TRUE(file.Write());
    std::set<std::string> written;
    size_t renames = 0;
    // Collect the distinct written paths and count renames; each rename must go from a temporary
    // of the project onto the project path itself.
    for (const auto& step : record.steps) {
        if (step.op == Tamrovel::Fault::Op::Write)
            written.insert(step.path);
        if (step.op == Tamrovel::Fault::Op::Rename) {
            ++renames;
            EXPECT_EQ(step.to, project.string());
            EXPECT_TRUE(Tamrovel::File::IsTempFileOf(std::filesystem::path(step.path).filename().string(), project));
        }
    }
    // One rename and one written path together mean the file went out whole through a single
    // temporary, not key by key.
    EXPECT_EQ(renames, 1u);
    EXPECT_EQ(written.size(), 1u);
    CCourseProjectFile again = Named(project);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetTemplateName(), "新模板");
    EXPECT_EQ(again.GetLastDir(), "/home/zhang/新合成");
}

// What killed writes of the project file left goes (its temporaries, and the scratch copy older
// versions wrote into, with its temporaries); a writer's that still runs, another file's, and every
// other file stay.
TEST(CourseProjectFile, WhatKilledWritesLeftBesideItGoes)
{
    CTempFolder folder;
    const std::filesystem::path project = folder / "数据结构.ktp";
    WriteBytes(project, FullFile);
    // A scratch copy named .<name>.writing beside the project; it and its own temporaries count as
    // leftovers of the project.
    const std::filesystem::path scratch = folder / ".数据结构.ktp.writing";
    // Three dead temporaries: one of the project, one of the scratch copy and one of another file,
    // which must stay.
    ASSERT_TRUE(Tamrovel::Testing::LeaveTempOfKilledWriter(project, "half"));
    ASSERT_TRUE(Tamrovel::Testing::LeaveTempOfKilledWriter(scratch, "half"));
    ASSERT_TRUE(Tamrovel::Testing::LeaveTempOfKilledWriter(folder / "other.ktp", "half"));
    WriteBytes(scratch, FullFile);
    WriteBytes(folder / ".hidden", "mine");
    // A writer of the project that is still running; its temporary must survive the cleanup.
    Tamrovel::File::CAtomicFile running(project);
    running.Write("running");
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            found.insert(entry.path().filename().string());
        return found;
    };
    const size_t before = names().size();
    // Three names go: the project's dead temporary, the scratch copy and the scratch copy's
    // temporary; the returned count matches the names that vanish.
    EXPECT_EQ(CCourseProjectFile::RemoveKilledWrites(project), 3u);
    const std::set<std::string> after = names();
    EXPECT_EQ(after.size(), before - 3);
    EXPECT_TRUE(after.count("数据结构.ktp") && after.count(".hidden") && !after.count(".数据结构.ktp.writing"));
    EXPECT_TRUE(after.count(running.TempPath().filename().string()));
    // The other file's dead temporary is still there, exactly once.
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const std::string& name) { return name.starts_with(".other.ktp.tmp"); }),
              1);
}
