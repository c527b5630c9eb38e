// ctest-labels: variant
// Quillpress as Voduzadoroz runs it: the sample course exported to a Word document that
// LibreOffice reads back with every section title in order; a missing LibreOffice reported with
// a clear message and a failure status, the old document kept; Voduzadoroz's call reporting a
// Quillpress that does not start and passing on a failed export's reason.

#include "voduzadoroz/WordExport.h"

#include "coursestore/tests/support/TempCourse.h"
#include "desktop/ChildProcess.h"
#include "desktop/OfficeRun.h"
#include "foundation/StringUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path kProgramFolder = SUITE_PROGRAM_DIR;
const fs::path kSampleProject = kProgramFolder / "SampleCourse/数据结构/课程网站/数据结构.ktp";

// The section titles of the sample course in tree order (sections.txt lists them so).
std::vector<std::string> SampleTitles()
{
    std::vector<std::string> titles;
    std::ifstream in(fs::path(SUITE_SOURCE_DIR) / "sysdata/SampleCourse/sections.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        titles.push_back(Tamrovel::SplitString(line, '\t').at(1));
    }
    return titles;
}

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun RunAndRead(const std::vector<std::string>& argv, const CTempFolder& scratch)
{
    Tamrovel::CChildProcess program;
    ProgramRun run;
    const fs::path output = scratch / "output.txt";
    if (program.Start(argv, output))
        program.Wait(std::chrono::minutes(10), run.status);
    run.output = ReadBytes(output);
    return run;
}

// The document's text as LibreOffice reads it.
std::string DocumentText(const fs::path& document, const CTempFolder& scratch)
{
    const Tamrovel::OfficeConvertResult run = Tamrovel::RunOfficeConvert(
        {document, "txt:Text (encoded):UTF8", scratch / "text"}, std::chrono::minutes(10));
    EXPECT_TRUE(run.Succeeded()) << run.Reason;
    return ReadBytes(run.Output);
}

// A program folder holding a copy of Quillpress and AppInfo.ini with these lines.
fs::path CopyOfQuillpress(const CTempFolder& folder, const std::string& appInfo)
{
    const fs::path bin = folder / "bin";
    fs::create_directories(bin);
    fs::copy_file(kProgramFolder / "Quillpress", bin / "Quillpress");
    WriteBytes(bin / "AppInfo.ini", appInfo);
    return bin;
}

// PATH changed for the programs the test starts, and put back.
class CPathSetting {
public:
    explicit CPathSetting(const std::string& value) : m_old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", value.c_str(), 1);
    }
    ~CPathSetting() { setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

TEST(QuillpressTest, TheSampleCourseBecomesAWordDocumentWithEveryTitleInOrder)
{
    CTempFolder folder;
    const fs::path target = folder / "导出 文档.doc";
    WriteBytes(target, "old");
    int pumped = 0;
    std::string error;
    ASSERT_TRUE(Tamrovel::Studio::ExportCourseToWord(
        kProgramFolder, kSampleProject, target, [&] { ++pumped; }, error))
        << error;
    EXPECT_TRUE(error.empty());
    EXPECT_GT(pumped, 0);
    // A Word 97 document is a compound file.
    EXPECT_EQ(ReadBytes(target).substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    // The picture of section 1.1 went into the document (the sample's picture alone is 11 kB).
    EXPECT_GT(fs::file_size(target), 20000u);

    const std::string text = DocumentText(target, folder);
    size_t position = 0;
    for (const std::string& title : SampleTitles()) {
        const size_t found = text.find(title, position);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << title << "\n" << text;
        if (found != std::string::npos)
            position = found + title.size();
    }
    // A page body comes after its heading.
    EXPECT_NE(text.find("数据的逻辑结构", text.find("1.1 数据与算法")), std::string::npos);
    // Nothing of the export stays beside the document.
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_TRUE(entry.path() == target || entry.path().filename() == "text" || entry.path().filename() == "output.txt")
            << entry.path();
}

TEST(QuillpressTest, WithoutATargetTheDocumentIsTheCourseNameInTheCourseFolder)
{
    CTempFolder folder;
    // A folder with a blank reaches Quillpress whole.
    fs::copy(kSampleProject.parent_path(), folder / "课程 文件夹", fs::copy_options::recursive);
    const ProgramRun run = RunAndRead(
        {(kProgramFolder / "Quillpress").string(), (folder / "课程 文件夹/数据结构.ktp").string()}, folder);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(folder / "课程 文件夹/数据结构.doc"));
}

TEST(QuillpressTest, AMissingLibreOfficeIsReportedAndTheOldDocumentKept)
{
    struct Case {
        const char* what;
        std::string appInfo;
        std::string path;
        std::string named;
    };
    const std::string searchPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::vector<Case> cases = {
        {"PATH without soffice", "[SysInfo]\r\nProvince=0\r\n", "/nonexistent:/usr/local/nothing", "soffice"},
        {"a setting naming a missing program", "[Quillpress]\r\nOffice=/nonexistent/office/soffice\r\n", searchPath,
         "/nonexistent/office/soffice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        const fs::path bin = CopyOfQuillpress(folder, c.appInfo);
        const fs::path target = folder / "old.doc";
        WriteBytes(target, "old document");
        CPathSetting path(c.path);
        const ProgramRun run = RunAndRead({(bin / "Quillpress").string(), kSampleProject.string(), target.string()},
                                          folder);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("找不到 LibreOffice（" + c.named + "）"), std::string::npos) << run.output;
        EXPECT_EQ(ReadBytes(target), "old document");

        // Voduzadoroz shows Quillpress's reason.
        std::string error;
        EXPECT_FALSE(Tamrovel::Studio::ExportCourseToWord(bin, kSampleProject, target, {}, error));
        EXPECT_NE(error.find("导出Word文件失败"), std::string::npos) << error;
        EXPECT_NE(error.find("找不到 LibreOffice（" + c.named + "）"), std::string::npos) << error;
        EXPECT_EQ(error.find("Quillpress:"), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(target), "old document");
    }
}

TEST(QuillpressTest, AFailedConversionIsReportedAndTheOldDocumentKept)
{
    CTempFolder folder;
    // An office program that writes a document of nothing after a complaint, and one that dies.
    const std::vector<std::pair<std::string, std::string>> offices = {
        {"#!/bin/sh\necho 'Error: source file could not be loaded' >&2\nexit 0\n", "source file could not be loaded"},
        {"#!/bin/sh\nkill -9 $$\n", "LibreOffice 转换失败"},
    };
    for (const auto& [script, reason] : offices) {
        SCOPED_TRACE(script);
        const fs::path office = folder / "office.sh";
        WriteBytes(office, script);
        fs::permissions(office, fs::perms::owner_all);
        const fs::path bin = CopyOfQuillpress(folder, "[Quillpress]\r\nOffice=" + office.string() + "\r\n");
        const fs::path target = folder / "old.doc";
        WriteBytes(target, "old document");
        const ProgramRun run = RunAndRead({(bin / "Quillpress").string(), kSampleProject.string(), target.string()},
                                          folder);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("LibreOffice 转换失败，Word 文件未导出。"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
        EXPECT_EQ(ReadBytes(target), "old document");
        fs::remove_all(bin);
    }
}

TEST(QuillpressTest, AProjectThatCannotBeReadFails)
{
    CTempFolder folder;
    const ProgramRun missing = RunAndRead(
        {(kProgramFolder / "Quillpress").string(), (folder / "无.dcp").string(), (folder / "x.doc").string()}, folder);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("无法读取课程项目文件"), std::string::npos) << missing.output;
    const ProgramRun usage = RunAndRead({(kProgramFolder / "Quillpress").string()}, folder);
    EXPECT_EQ(usage.status, 1);
    EXPECT_FALSE(fs::exists(folder / "x.doc"));
}

TEST(QuillpressTest, AMissingQuillpressIsAFailedStart)
{
    CTempFolder folder;
    const fs::path target = folder / "a.doc";
    WriteBytes(target, "old");
    std::string error;
    int pumped = 0;
    EXPECT_FALSE(Tamrovel::Studio::ExportCourseToWord(
        folder.Path(), kSampleProject, target, [&] { ++pumped; }, error));
    EXPECT_EQ(error, "无法启动Quillpress！");
    EXPECT_EQ(pumped, 0);
    EXPECT_EQ(ReadBytes(target), "old");
}

}  // namespace
