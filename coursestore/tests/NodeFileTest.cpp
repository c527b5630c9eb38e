/*
 * Tests for course sections: each section is a row in the book database plus a folder "N<id>"
 * under the node resource folder, and CreateContent turns a NodeFileParam, chosen by its
 * nCreateType, into files in that folder and the type, path, open type, file name, comment and
 * size in the row. The fixture gives every test a fresh CTestCourse with one section under the
 * root, and ReadRow reads the row back so each check compares what the database holds with what
 * lies on disk. Failed creations throw CRunException and must leave the earlier row and files as
 * they were. Deletion, clearing, page saving, refusal of paths that leave the course or pass
 * through a symbolic link, and the UTF-8 mark on copied pages and texts are checked the same way.
 */
#include "desktop/DocBridge.h"
#include "coursestore/EncodedScriptReader.h"
#include "coursestore/EncodedScriptWriter.h"
#include "coursestore/NodeFile.h"
#include "coursestore/SqliteConnection.h"
#include "coursestore/VideoNode.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/PageText.h"
#include "foundation/Text.h"
#include "support/TestCourse.h"
#include "foundation/UrlEncoding.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Row {
    int type;
    std::string path;
    int openType;
    std::string fileName;
    std::string comment;
    double size;
};

// Each field comes from its own database getter, so a snapshot taken before a failing call can be
// compared field by field with one taken after it.
Row ReadRow(CTestCourse& course, int id)
{
    CBookDatabase& db = course.GetDatabase();
    return {db.GetNode(id).Type, db.GetPath(id),    db.GetOpenType(id),
            db.GetFileName(id),  db.GetComment(id), db.GetFieldValue(id, "Size").ToDouble()};
}

// An outside-file creation with open type 1, which is why the tests that use it expect openType 1
// in the row.
NodeFileParam FileParam(const fs::path& file, const std::string& comment = "")
{
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.nOpenType = 1;
    param.strOutsideFile = file.string();
    param.strComment = comment;
    return param;
}

// The first media flag stands for the player and the second for the encoder, as the refusal
// messages in NewVideoIsRefusedWithoutThePlayerOrTheRecorder show.
NodeFileParam VideoParam(MediaSupport media)
{
    NodeFileParam param;
    param.nCreateType = CreateVideo;
    param.media = media;
    return param;
}

// "N<id>\" followed by a minute's time stamp and the extension.
void ExpectStampedPath(const std::string& path, int id, const std::string& ext)
{
    // rfind with position 0 only matches at the start, so it tests for the prefix; ASSERT returns
    // before substr can run on a path shorter than the prefix. For id 5 and ".txt" the whole path
    // is "N5\" plus 12 stamp characters plus ".txt", a name of 16 characters.
    const std::string prefix = "N" + std::to_string(id) + "\\";
    ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
    const std::string name = path.substr(prefix.size());
    EXPECT_EQ(name.size(), 12 + ext.size()) << path;
    EXPECT_EQ(name.substr(12), ext) << path;
}

// course is declared before section, so it is built first; section's initializer calls
// course.Root() and would use an unbuilt course otherwise.
class NodeFileTest : public ::testing::Test {
protected:
    CTestCourse course;
    CNodeFile section = course.Root().AddChild("第一章");
};

TEST_F(NodeFileTest, AddChildMakesRowAndFolder)
{
    EXPECT_GT(section.GetId(), 3);
    EXPECT_TRUE(fs::is_directory(section.GetFolder()));
    // The folder is named by the id alone, straight under the node resource folder: id 4 gives
    // ".../N4".
    EXPECT_EQ(section.GetFolder(), course.GetNodeResourceFolder() / ("N" + std::to_string(section.GetId())));
    EXPECT_EQ(section.GetType(), NodeContentNone);
    EXPECT_EQ(section.GetViewKind(), ViewNothing);
    EXPECT_TRUE(course.Root().FindChild("第一章"));
    EXPECT_FALSE(course.Root().FindChild("第二章"));
}

TEST_F(NodeFileTest, BlankPageFromTheTemplatesGeneralPage)
{
    // A blank page writes Content.htm from the template's general page and a "res" folder; paths
    // in the row use backslashes whatever the platform.
    NodeFileParam param;
    param.nCreateType = CreateBlankPage;
    section.CreateContent(param);
    const int id = section.GetId();
    const Row row = ReadRow(course, id);
    EXPECT_EQ(row.type, NodeContentPage);
    EXPECT_EQ(row.path, "N" + std::to_string(id) + "\\Content.htm");
    EXPECT_EQ(row.openType, 0);
    EXPECT_TRUE(fs::is_directory(section.GetFolder() / "res"));
    const std::string page = ReadBytes(section.GetFolder() / "Content.htm");
    EXPECT_NE(page.find("general page"), std::string::npos);
    // No "\r\r" means line ends were turned into CRLF once, not once more on ends that already had
    // a CR.
    EXPECT_EQ(page.find("\r\r"), std::string::npos);
    // The stored size is the byte count of the page as written, after line ends were converted.
    EXPECT_EQ(row.size, static_cast<double>(page.size()));
    EXPECT_EQ(section.GetType(), NodeContentPage);
    EXPECT_EQ(section.GetContentPath(), (section.GetFolder() / "Content.htm").string());
    EXPECT_EQ(section.GetViewKind(), ViewContent);
}

TEST_F(NodeFileTest, PageFromANamedPageTemplateOrTheGeneralPage)
{
    // CreatePage takes a template and a page name; an unknown page name falls back to the general
    // page and still succeeds.
    ASSERT_TRUE(section.CreatePage("蓝天", "课程介绍"));
    EXPECT_NE(ReadBytes(section.GetFolder() / "Content.htm").find("course introduction"), std::string::npos);
    ASSERT_TRUE(section.CreatePage("蓝天", "没有这页"));
    EXPECT_NE(ReadBytes(section.GetFolder() / "Content.htm").find("general page"), std::string::npos);
    EXPECT_EQ(ReadRow(course, section.GetId()).type, NodeContentPage);
}

TEST_F(NodeFileTest, BlankPageWithoutItsTemplateIsReportedAndStoresNothing)
{
    // With the course's template missing, CreateContent throws and CreatePage returns false; the
    // row keeps no type and an empty path and the folder stays empty, so nothing is half written.
    course.m_templateName = "无此模板";
    NodeFileParam param;
    param.nCreateType = CreateBlankPage;
    EXPECT_THROW(section.CreateContent(param), Tamrovel::CRunException);
    EXPECT_FALSE(section.CreatePage("无此模板", "课程介绍"));
    EXPECT_EQ(ReadRow(course, section.GetId()).type, NodeContentNone);
    EXPECT_EQ(ReadRow(course, section.GetId()).path, "");
    EXPECT_TRUE(fs::is_empty(section.GetFolder()));
}

TEST_F(NodeFileTest, OutsideFileIsCopiedUnderTheMinutesName)
{
    // The row keeps the source's own name as fileName while the copy gets the stamped name; size
    // 10 is the length of "some notes".
    const fs::path source = MakeFile(course / "in/notes.txt", "some notes");
    section.CreateContent(FileParam(source, "备注"));
    const Row row = ReadRow(course, section.GetId());
    EXPECT_EQ(row.type, NodeContentFile);
    ExpectStampedPath(row.path, section.GetId(), ".txt");
    EXPECT_EQ(row.openType, 1);
    EXPECT_EQ(row.fileName, "notes.txt");
    EXPECT_EQ(row.comment, "备注");
    EXPECT_EQ(row.size, 10.0);
    EXPECT_EQ(ReadBytes(section.GetContentPath()), "some notes");
    EXPECT_EQ(section.GetViewKind(), ViewContent);

    // A zip file is shown through a tool button rather than in the content view; the single folder
    // entry left shows the .txt copy was removed.
    section.CreateContent(FileParam(MakeFile(course / "in/data.zip", "zip")));
    EXPECT_EQ(section.GetViewKind(), ViewToolBtn);
    // The new content replaced the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(section.GetFolder()), fs::directory_iterator()), 1);
}

TEST_F(NodeFileTest, OfficeFileAnsweredNoIsCopiedAndAlwaysIsRemembered)
{
    // The queued answer says no to converting and yes to always, so the file is copied as it is
    // and the choice is stored in the user's ini; the second import below asks nothing more.
    const fs::path source = MakeFile(course / "in/report.doc", FakeOfficeBytes());
    course.answers.push_back({false, true});
    section.CreateContent(FileParam(source));
    ASSERT_EQ(course.questions.size(), 1u);
    EXPECT_EQ(course.questions[0],
              source.string() +
                  "是一个Office文件，为加快显示速度，系统推荐您将其转化为Web页引入。您确定将其转化为Web页吗?");
    const Row row = ReadRow(course, section.GetId());
    EXPECT_EQ(row.type, NodeContentFile);
    ExpectStampedPath(row.path, section.GetId(), ".doc");
    EXPECT_EQ(row.fileName, "report.doc");
    EXPECT_EQ(section.GetViewKind(), ViewToolBtn);

    EXPECT_FALSE(course.GetAppInfo().GetQueryUserSaveOfficeAsHtml());
    const Tamrovel::CIniFile ini(course.GetAppInfo().GetUserIniPath());
    EXPECT_EQ(ini.GetIniValue("SysInfo", "QueryUserSaveOfficeAsHtml"), "0");
    EXPECT_EQ(ini.GetIniValue("SysInfo", "SaveOfficeAsHtml"), "0");

    CNodeFile second = course.Root().AddChild("第二章");
    second.CreateContent(FileParam(source));
    EXPECT_EQ(course.questions.size(), 1u);
    EXPECT_EQ(ReadRow(course, second.GetId()).fileName, "report.doc");
}

TEST_F(NodeFileTest, HtmlPageKeepsItsNameAndBringsItsFilesFolder)
{
    // An HTML page keeps its name instead of a stamp, and its "lesson.files" folder is copied
    // beside it.
    MakeFile(course / "in/lesson.htm", "<img src=\"lesson.files/a.png\">");
    MakeFile(course / "in/lesson.files/a.png", "png");
    section.CreateContent(FileParam(course / "in/lesson.htm"));
    EXPECT_EQ(ReadRow(course, section.GetId()).path, "N" + std::to_string(section.GetId()) + "\\lesson.htm");
    EXPECT_EQ(ReadBytes(section.GetFolder() / "lesson.files/a.png"), "png");
}

TEST_F(NodeFileTest, SavedSlideShowPointsAtItsFramePage)
{
    // A frameset page with fullscreen.htm and pres.xml in its files folder is taken as a saved
    // slide show: the row points at a generated tamroframe.htm inside that folder, which links
    // back to "../deck.htm".
    MakeFile(course / "in/deck.htm", "<frameset></frameset>");
    MakeFile(course / "in/deck.files/fullscreen.htm", "x");
    MakeFile(course / "in/deck.files/pres.xml", "x");
    section.CreateContent(FileParam(course / "in/deck.htm"));
    EXPECT_EQ(ReadRow(course, section.GetId()).path,
              "N" + std::to_string(section.GetId()) + "\\deck.files\\tamroframe.htm");
    EXPECT_NE(ReadBytes(section.GetFolder() / "deck.files/tamroframe.htm").find("href=\"../deck.htm\""),
              std::string::npos);
}

TEST_F(NodeFileTest, FailedCreationKeepsTheOldContentAndRow)
{
    section.CreateContent(FileParam(MakeFile(course / "in/old.txt", "old content")));
    const Row before = ReadRow(course, section.GetId());

    // Each entry must throw exactly its message; after every one the row, the old copy and the
    // single-entry folder must be unchanged. The causes are a missing source file, a courseware
    // folder holding no page, a site folder that does not exist and a javascript link.
    const struct {
        NodeFileParam param;
        const char* message;
    } failures[] = {
        {FileParam(course / "in/missing.txt"), "拷贝文件出错!"},
        {[&] {
             NodeFileParam p;
             p.nCreateType = CreateCourseware;
             // MakeFile with no content makes an empty a.txt, so the courseware folder exists but
             // has no page in it.
             p.strCoursewareFolder = MakeFile(course / "in/nopages/a.txt").parent_path().string();
             return p;
         }(),
         "查找首页失败！"},
        {[&] {
             NodeFileParam p;
             p.nCreateType = CreateSite;
             p.strSiteFolder = (course / "in/nosite").string();
             return p;
         }(),
         "拷贝文件夹失败！"},
        {[&] {
             NodeFileParam p;
             p.nCreateType = CreateOutsideLink;
             p.strOutsideLink = "JavaScript:alert(1)";
             return p;
         }(),
         "链接地址“JavaScript:alert(1)”不是网页或邮件地址，不能使用！"},
    };
    for (const auto& failure : failures) {
        try {
            section.CreateContent(failure.param);
            // Reached only when nothing was thrown; the expected message is printed to tell which
            // entry passed.
            ADD_FAILURE() << failure.message;
        } catch (const Tamrovel::CRunException& error) {
            EXPECT_STREQ(error.what(), failure.message);
        }
        const Row after = ReadRow(course, section.GetId());
        EXPECT_EQ(after.type, before.type);
        EXPECT_EQ(after.path, before.path);
        EXPECT_EQ(after.fileName, before.fileName);
        EXPECT_EQ(ReadBytes(section.GetContentPath()), "old content");
        EXPECT_EQ(std::distance(fs::directory_iterator(section.GetFolder()), fs::directory_iterator()), 1);
    }
}

// Each Office kind gets a stamped name with its own extension and a file that IsOfficeFile
// accepts.
TEST_F(NodeFileTest, NewOfficeDocumentsFromTheTemplates)
{
    const struct {
        int kind;
        const char* ext;
    } kinds[] = {{OfficeWord, ".doc"}, {OfficePowerPoint, ".ppt"}, {OfficeExcel, ".xls"}};
    for (const auto& kind : kinds) {
        NodeFileParam param;
        param.nCreateType = CreateOfficeDocument;
        param.nOfficeType = kind.kind;
        section.CreateContent(param);
        const Row row = ReadRow(course, section.GetId());
        EXPECT_EQ(row.type, NodeContentFile);
        ExpectStampedPath(row.path, section.GetId(), kind.ext);
        EXPECT_TRUE(Tamrovel::IsOfficeFile(section.GetContentPath())) << section.GetContentPath();
    }
    NodeFileParam web;
    web.nCreateType = CreateOfficeDocument;
    web.nOfficeType = OfficeWord;
    // Asked to save as a web page, the Word document gets a stamped ".htm" name instead.
    web.bSaveAsWebPage = true;
    section.CreateContent(web);
    ExpectStampedPath(ReadRow(course, section.GetId()).path, section.GetId(), ".htm");

    NodeFileParam unknown;
    unknown.nCreateType = CreateOfficeDocument;
    // A kind outside the three known ones leaves a path made of the folder prefix and no file
    // name.
    unknown.nOfficeType = 7;
    section.CreateContent(unknown);
    EXPECT_EQ(ReadRow(course, section.GetId()).path, "N" + std::to_string(section.GetId()) + "\\");
}

TEST_F(NodeFileTest, SiteKeepsTheHomePagesSubFolder)
{
    // The site is copied into a stamped 12-character subfolder of the section, keeping the home
    // page's own subfolder "pages" in the stored path.
    MakeFile(course / "in/site/pages/index.htm", "home");
    MakeFile(course / "in/site/img/a.png", "png");
    // A symbolic link to a folder outside the site; symlink_status below shows nothing at all is
    // created under that name in the copy.
    fs::create_directory_symlink("/etc", course / "in/site/outside");
    NodeFileParam param;
    param.nCreateType = CreateSite;
    param.strSiteFolder = (course / "in/site").string();
    param.strSiteHomePage = (course / "in/site/pages/index.htm").string();
    section.CreateContent(param);
    const Row row = ReadRow(course, section.GetId());
    EXPECT_EQ(row.type, NodeContentSite);
    const std::string prefix = "N" + std::to_string(section.GetId()) + "\\";
    ASSERT_EQ(row.path.rfind(prefix, 0), 0u);
    // Takes the 12-character stamp so the full path can be checked against its expected shape.
    const std::string sub = row.path.substr(prefix.size(), 12);
    EXPECT_EQ(row.path, prefix + sub + "\\pages\\index.htm");
    EXPECT_EQ(ReadBytes(section.GetContentPath()), "home");
    EXPECT_TRUE(fs::exists(section.GetFolder() / sub / "img/a.png"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(section.GetFolder() / sub / "outside")));
}

TEST_F(NodeFileTest, CoursewareHomeIsItsFirstPage)
{
    // Of b.htm, A.htm and 0.html the expected home is A.htm, ahead of b.htm, and 0.html is not
    // taken though its name starts with a digit.
    MakeFile(course / "in/ware/b.htm", "b");
    MakeFile(course / "in/ware/A.htm", "a");
    MakeFile(course / "in/ware/0.html", "html");
    NodeFileParam param;
    param.nCreateType = CreateCourseware;
    param.strCoursewareFolder = (course / "in/ware").string();
    section.CreateContent(param);
    EXPECT_EQ(ReadRow(course, section.GetId()).type, NodeContentCourseware);
    EXPECT_EQ(ReadBytes(section.GetContentPath()), "a");
}

TEST_F(NodeFileTest, OutsideLinkIsStoredAsTypedAndEmptiesTheFolder)
{
    // The earlier file is removed when a link replaces it, and the link keeps its letter case and
    // query as typed.
    section.CreateContent(FileParam(MakeFile(course / "in/a.txt")));
    NodeFileParam param;
    param.nCreateType = CreateOutsideLink;
    param.strOutsideLink = "http://Example.com/Course?a=1";
    section.CreateContent(param);
    const Row row = ReadRow(course, section.GetId());
    EXPECT_EQ(row.type, NodeContentLink);
    EXPECT_EQ(row.path, "http://Example.com/Course?a=1");
    EXPECT_EQ(section.GetContentPath(), "http://Example.com/Course?a=1");
    EXPECT_TRUE(fs::is_empty(section.GetFolder()));
}

TEST_F(NodeFileTest, InSiteLinkRelativeToTheNodeResourceFolder)
{
    // A file URL to another section's page, with a fragment, is stored relative to the node
    // resource folder: "N<target>\Content.htm#top".
    CNodeFile target = course.Root().AddChild("目标");
    NodeFileParam page;
    page.nCreateType = CreateBlankPage;
    target.CreateContent(page);

    NodeFileParam link;
    link.nCreateType = CreateInSiteLink;
    link.strInSiteLink = Tamrovel::PathToFileUrl(target.GetContentPath()) + "#top";
    section.CreateContent(link);
    EXPECT_EQ(ReadRow(course, section.GetId()).path, "N" + std::to_string(target.GetId()) + "\\Content.htm#top");
    EXPECT_EQ(section.GetType(), NodeContentInSiteLink);

    // A web address given as an in-site link is stored unchanged.
    link.strInSiteLink = "http://example.com/x.htm";
    section.CreateContent(link);
    EXPECT_EQ(ReadRow(course, section.GetId()).path, "http://example.com/x.htm");

    // A local page outside the course is refused and the link before it stays.
    const fs::path outside = MakeFile(course.Folder() / "outside.htm", "<p>x</p>");
    link.strInSiteLink = Tamrovel::PathToFileUrl(outside.string()) + "#top";
    try {
        section.CreateContent(link);
        ADD_FAILURE() << "an outside page was stored as an in-site link";
    } catch (const Tamrovel::CRunException& error) {
        EXPECT_STREQ(error.what(), "链接的页面不在本课程之中，请您重新选择！");
    }
    EXPECT_EQ(ReadRow(course, section.GetId()).path, "http://example.com/x.htm");
    EXPECT_EQ(section.GetType(), NodeContentInSiteLink);
}

TEST_F(NodeFileTest, VideoIsMadeByTheRecorder)
{
    const fs::path recorder = MakeFile(course.ProgramFolder() / "Capture/LectureCapture",
                                       "#!/bin/sh\nd=$(dirname \"$1\")\necho \"$1\" > \"$d/args.txt\"\n"
                                       "printf asf > \"$d/lecture.asf\"\n");
    fs::permissions(recorder, fs::perms::owner_all);
    section.CreateContent(VideoParam({true, true}));
    const Row row = ReadRow(course, section.GetId());
    EXPECT_EQ(row.type, NodeContentVideo);
    // The empty extension means the row points at a stamped folder name, the video's own folder.
    ExpectStampedPath(row.path, section.GetId(), "");
    const fs::path video = section.GetContentPath();
    // The recorder works where the new content grows, beside the section's folder, in a folder
    // of the same name.
    std::string handed = ReadBytes(video / "args.txt");
    ASSERT_TRUE(handed.ends_with("\n"));
    // Drops the newline echo added after the argument.
    handed.pop_back();
    EXPECT_EQ(fs::path(handed).filename(), "Template.prj");
    EXPECT_EQ(fs::path(handed).parent_path().filename(), video.filename());
    // The project file is written in CP936 with CRLF line ends and the test course's name and
    // teacher.
    EXPECT_EQ(ReadBytes(video / "Template.prj"),
              Tamrovel::ToCp936("[Project]\r\nName=Template\r\n\r\n[Course]\r\nName=物理\r\nTeacherName=王老师\r\n"));
    EXPECT_EQ(section.GetViewKind(), ViewToolBtn);
}

TEST_F(NodeFileTest, NewVideoIsRefusedWithoutThePlayerOrTheRecorder)
{
    // Every case must be refused before the recorder starts: the final listing of the section
    // holds only the old copy, with no "started" file and no video folder.
    section.CreateContent(FileParam(MakeFile(course / "in/old.txt", "old content")));
    // A recorder that would leave a trace had it been started.
    const fs::path recorder = MakeFile(course.ProgramFolder() / "Capture/LectureCapture",
                                       "#!/bin/sh\ntouch \"$(dirname \"$1\")/started\"\n");
    fs::permissions(recorder, fs::perms::owner_all);
    const std::string tail = ", 无法启动视频制作工具。";
    const struct {
        MediaSupport media;
        std::string text;
    } cases[] = {
        {{false, true}, "系统检测到您的计算机没有安装Windows Media Player 9" + tail},
        {{false, false}, "系统检测到您的计算机没有安装Windows Media Player 9" + tail},
        {{true, false}, "系统检测到您的计算机没有安装Windows Media Encoder 9" + tail},
    };
    for (const auto& c : cases) {
        try {
            section.CreateContent(VideoParam(c.media));
            ADD_FAILURE() << "a video was made without " << c.text;
        } catch (const Tamrovel::CRunException& error) {
            // EXPECT_EQ between a char pointer and a std::string compares the text, not the
            // pointers.
            EXPECT_EQ(error.what(), c.text);
        }
        EXPECT_EQ(ReadRow(course, section.GetId()).type, NodeContentFile);
        EXPECT_EQ(ReadBytes(section.GetContentPath()), "old content");
        EXPECT_EQ(section.GetType(), NodeContentFile);
    }
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(section.GetFolder()))
        entries.push_back(entry.path());
    EXPECT_EQ(entries, std::vector<fs::path>{section.GetContentPath()});
}

TEST(VideoNode, RecorderProjectWithEmptyNames)
{
    CTempFolder temp;
    // Empty course and teacher names still write the keys; the read with a "missing" default
    // returning "" shows TeacherName is present and empty. A path in a folder that does not exist
    // makes the write return false.
    ASSERT_TRUE(WriteRecorderProject(temp / "Template.prj", CourseInfo{3, "", ""}));
    const Tamrovel::CIniFile project(temp / "Template.prj");
    EXPECT_EQ(project.GetIniValue("Project", "Name"), "Template");
    EXPECT_TRUE(project.HasKey("Course", "Name"));
    EXPECT_EQ(project.GetIniValue("Course", "TeacherName", "missing"), "");
    EXPECT_FALSE(WriteRecorderProject(temp / "no/such/Template.prj", CourseInfo{}));
}

TEST(VideoNode, ScriptIsAppendedAndAMissingOneIsShown)
{
    CTestCourse course;
    const fs::path video = course / "video";
    fs::create_directories(video / "CourseInfo");
    // Commands are split at each ";": "Go(1);;Go(2);" gives "Go(1)", an empty command, and
    // "Go(2)", with nothing after the final one.
    Tamrovel::CEncodedScriptWriter::WriteLists(Tamrovel::CEncodedScriptReader::GetFilePath(video), "Go(1);;Go(2);",
                                               "(10, 20);");
    std::vector<std::string> commands{"kept"}, pointers;
    // Read results are appended to the vectors, so "kept" stays first; each pointer entry comes
    // back wrapped as MoveMouse.
    ASSERT_TRUE(ReadVideoScript(video, commands, pointers, &course));
    EXPECT_EQ(commands, (std::vector<std::string>{"kept", "Go(1)", "", "Go(2)"}));
    EXPECT_EQ(pointers, std::vector<std::string>{"MoveMouse(10, 20)"});

    // A missing video folder returns false, shows one message with its caption and adds nothing to
    // the commands.
    EXPECT_FALSE(ReadVideoScript(course / "none", commands, pointers, &course));
    ASSERT_EQ(course.messages.size(), 1u);
    EXPECT_EQ(course.messages[0], std::make_pair(std::string("对不起，无法打开视频文件！"), std::string("错误信息")));
    EXPECT_EQ(commands.size(), 4u);
}

TEST_F(NodeFileTest, RecordingWithoutAStreamFailsAndKeepsTheOldContent)
{
    section.CreateContent(FileParam(MakeFile(course / "in/old.txt", "old content")));
    // A recorder that exits 0 without writing a stream is a failure and the old content stays.
    const fs::path recorder = MakeFile(course.ProgramFolder() / "Capture/LectureCapture", "#!/bin/sh\nexit 0\n");
    fs::permissions(recorder, fs::perms::owner_all);
    const NodeFileParam param = VideoParam({true, true});
    EXPECT_THROW(section.CreateContent(param), Tamrovel::CRunException);
    EXPECT_EQ(ReadRow(course, section.GetId()).type, NodeContentFile);
    EXPECT_EQ(ReadBytes(section.GetContentPath()), "old content");

    // With no recorder at all the exception says creation failed and a message names the start of
    // the recorder as the cause.
    fs::remove(recorder);
    try {
        section.CreateContent(param);
        ADD_FAILURE();
    } catch (const Tamrovel::CRunException& error) {
        EXPECT_STREQ(error.what(), "创建视频失败！");
    }
    ASSERT_FALSE(course.messages.empty());
    EXPECT_EQ(course.messages.back().first, "启动视频录制工具失败！");
}

// The recorder's encoder makes its raw stream when it is set up: a recorder closed before a
// recording, or closed in one without its results, leaves one. No content comes of it, and nothing
// of the recording stays in the course. Closed by the teacher (its status 2) it is no failure: the
// exception says what happened; any other end without a recording is a failure.
TEST_F(NodeFileTest, ARecorderClosedWithoutARecordingLeavesTheSectionAndNothingBehind)
{
    section.CreateContent(FileParam(MakeFile(course / "in/old.txt", "old content")));
    // Snapshot of the whole node resource folder; every one of the nine runs must leave it exactly
    // so.
    const auto before = ReadTree(course.GetNodeResourceFolder());
    const fs::path recorder = course.ProgramFolder() / "Capture/LectureCapture";
    const std::string closed = CNothingRecordedException().what();
    for (const char* status : {"0", "1", "2"}) {
        // No raw stream, an empty one made by ": >", and a partial one; each is crossed with exit
        // status 0, 1 and 2.
        for (const char* raw : {"", ": > \"$d/Original.asf\"\n", "printf partial > \"$d/Original.asf\"\n"}) {
            SCOPED_TRACE(std::string(raw) + "exit " + status);
            MakeFile(recorder, std::string("#!/bin/sh\nd=$(dirname \"$1\")\n") + raw + "exit " + status + "\n");
            fs::permissions(recorder, fs::perms::owner_all);
            try {
                section.CreateContent(VideoParam({true, true}));
                ADD_FAILURE() << "a video was made without a recording";
            } catch (const Tamrovel::CRunException& error) {
                // Status 2 throws CNothingRecordedException, caught here as a CRunException, with
                // its own text; the other statuses throw the generic creation failure.
                EXPECT_EQ(error.what(), std::string(status) == "2" ? closed : "创建视频失败！");
                EXPECT_EQ(dynamic_cast<const CNothingRecordedException*>(&error) != nullptr, std::string(status) == "2");
            }
            EXPECT_EQ(ReadRow(course, section.GetId()).type, NodeContentFile);
            EXPECT_EQ(section.GetType(), NodeContentFile);
            EXPECT_EQ(ReadTree(course.GetNodeResourceFolder()), before);
        }
    }
}

TEST_F(NodeFileTest, ChildrenInIndexOrderAndDeleteDepthFirst)
{
    // a1 gets a file so the delete must remove a non-empty folder two levels down.
    CNodeFile a = section.AddChild("a");
    CNodeFile b = section.AddChild("b");
    CNodeFile a1 = a.AddChild("a1");
    MakeFile(a1.GetFolder() / "x.txt");
    CNodeFileList children;
    ASSERT_TRUE(section.GetChildren(children));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetTitle(), "a");
    EXPECT_EQ(children[1]->GetTitle(), "b");

    const fs::path folders[] = {section.GetFolder(), a.GetFolder(), b.GetFolder(), a1.GetFolder()};
    const int ids[] = {section.GetId(), a.GetId(), b.GetId(), a1.GetId()};
    // Deleting the section removes every folder of its subtree and every row; after it the
    // database counts no nodes.
    EXPECT_TRUE(section.Delete());
    for (const auto& folder : folders)
        EXPECT_FALSE(fs::exists(folder)) << folder;
    for (int id : ids)
        EXPECT_EQ(course.GetDatabase().GetNode(id).Id, -1) << id;
    EXPECT_EQ(course.GetDatabase().GetNodeCount(), 0);
}

// Makes a folder immutable for as long as it lives: not even root can delete what is inside.
class CImmutableFolder {
public:
    // Opens the folder read-only as a directory and adds the immutable bit to its current flags;
    // m_set is true only when that ioctl succeeded, which on Linux needs the CAP_LINUX_IMMUTABLE
    // capability. If open fails, m_fd is negative and nothing is tried.
    explicit CImmutableFolder(const fs::path& folder) : m_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY))
    {
        int flags = 0;
        if (m_fd >= 0 && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_set = ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    // Clears only the immutable bit, keeping the other flags, and only when it was set here; the
    // flag is cleared before close because the ioctl needs the descriptor.
    ~CImmutableFolder()
    {
        int flags = 0;
        if (m_set && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            close(m_fd);
    }
    // Tells the test whether the folder really is immutable, so it can skip on file systems that
    // refuse.
    bool IsSet() const { return m_set; }

private:
    int m_fd;
    bool m_set = false;
};

// The rows go first, all at once; a folder that cannot be removed yet stays named by the journal
// and goes at the next settling (the next delete or opening), never left to a row or taken for
// an unowned folder.
TEST_F(NodeFileTest, AFolderThatCannotGoYetGoesAtTheNextDeleteAfterItsRows)
{
    // a2 holds a file inside a folder made immutable below; other is a separate section whose
    // later delete starts the next settling.
    CNodeFile a = section.AddChild("a");
    CNodeFile b = section.AddChild("b");
    CNodeFile a1 = a.AddChild("a1");
    CNodeFile a2 = a.AddChild("a2");
    MakeFile(a2.GetFolder() / "x.txt");
    CNodeFile other = course.Root().AddChild("other");
    {
        CImmutableFolder stuck(a2.GetFolder());
        if (!stuck.IsSet())
            GTEST_SKIP() << "this file system cannot make a folder immutable";
        // Delete succeeds though a2's folder cannot yet be removed; its file is still there while
        // the flag holds.
        EXPECT_TRUE(section.Delete());
        EXPECT_TRUE(fs::exists(a2.GetFolder() / "x.txt"));
    }
    CBookDatabase& db = course.GetDatabase();
    // All five rows are gone and every folder but a2's is removed.
    for (const CNodeFile* gone : {&section, &a, &a1, &a2, &b}) {
        EXPECT_EQ(db.GetNode(gone->GetId()).Id, -1) << gone->GetTitle();
        if (gone != &a2) {
            EXPECT_FALSE(fs::exists(gone->GetFolder())) << gone->GetTitle();
        }
    }
    // The next delete, of an unrelated section, removes a2's folder now that it is no longer
    // immutable.
    EXPECT_TRUE(other.Delete());
    EXPECT_FALSE(fs::exists(a2.GetFolder()));
    EXPECT_EQ(db.GetNodeCount(), 0);
}

// A row that cannot be deleted (another program holds the database) keeps its content whole.
TEST_F(NodeFileTest, ARowThatCannotBeDeletedKeepsItsFolder)
{
    CNodeFile a = section.AddChild("a");
    MakeFile(a.GetFolder() / "res/p.png", "png");
    {
        CSqliteConnection other;
        other.Open(course.GetDatabase().GetDatabasePath());
        // An exclusive transaction on a second connection keeps the delete from changing the
        // database, so Delete returns false.
        other.ExecuteScript("BEGIN EXCLUSIVE");
        EXPECT_FALSE(a.Delete());
        other.ExecuteScript("ROLLBACK");
    }
    // The row and its content survive the failed delete whole; a second delete after the rollback
    // succeeds.
    EXPECT_EQ(course.GetDatabase().GetNode(a.GetId()).Id, a.GetId());
    EXPECT_TRUE(fs::exists(a.GetFolder() / "res/p.png"));
    EXPECT_TRUE(a.Delete());
    EXPECT_FALSE(fs::exists(a.GetFolder()));
    // For folder "N5" this is ".N5.deleting" beside it; nothing of that name may stay after a
    // successful delete.
    EXPECT_FALSE(fs::exists(a.GetFolder().parent_path() / ("." + a.GetFolder().filename().string() + ".deleting")));
}

TEST_F(NodeFileTest, FolderLeftByARolledBackRowIsEmptiedBeforeItsIdIsUsedAgain)
{
    CNodeFile a = section.AddChild("a");
    // An interrupted import made the next Id's folder and content, then its row was rolled back.
    const fs::path leftover = course.GetNodeResourceFolder() / ("N" + std::to_string(a.GetId() + 1));
    MakeFile(leftover / "old.txt", "old content");
    MakeFile(leftover / "res/p.png", "png");
    CNodeFile b = section.AddChild("b");
    ASSERT_EQ(b.GetFolder(), leftover);
    EXPECT_TRUE(fs::is_directory(leftover));
    // The leftover files are removed when b is added, so b starts with an empty folder.
    EXPECT_TRUE(fs::is_empty(leftover));
    b.CreateContent(FileParam(MakeFile(course / "in/new.txt", "new")));
    // Size 3 is "new" alone; nothing left over is counted.
    EXPECT_EQ(ReadRow(course, b.GetId()).size, 3.0);
}

TEST_F(NodeFileTest, ClearContentEmptiesTheFolderAndTheRow)
{
    section.CreateContent(FileParam(MakeFile(course / "in/a.txt"), "c"));
    // Type, path, file name and comment are all cleared; the folder stays but is emptied.
    EXPECT_TRUE(section.ClearContent());
    const Row row = ReadRow(course, section.GetId());
    EXPECT_EQ(row.type, NodeContentNone);
    EXPECT_EQ(row.path, "");
    EXPECT_EQ(row.fileName, "");
    EXPECT_EQ(row.comment, "");
    EXPECT_TRUE(fs::is_directory(section.GetFolder()));
    EXPECT_TRUE(fs::is_empty(section.GetFolder()));
}

TEST_F(NodeFileTest, SavePageStoresTheSize)
{
    ASSERT_TRUE(section.SavePage("<p>\n</p>\n"));
    // Each LF becomes CRLF: 9 bytes in, 11 bytes written, and 11 is the stored size.
    EXPECT_EQ(ReadBytes(section.GetFolder() / "Content.htm"), "<p>\r\n</p>\r\n");
    EXPECT_EQ(ReadRow(course, section.GetId()).size, 11.0);
}

// A colleague's course whose Book paths lead out of the section folders, or whose section folder
// or page is a link: the content is refused by its path, and a save never writes through a link.
TEST_F(NodeFileTest, AContentPathOutsideTheCourseOrThroughALinkIsRefusedByName)
{
    const fs::path home = course / "home";
    fs::create_directories(home);
    std::ofstream(home / "Content.htm") << "HOME";
    std::ofstream(home / "private.htm") << "PRIVATE";
    const fs::path nodes = course.GetNodeResourceFolder();
    CNodeFile linkedFolder = course.Root().AddChild("链接文件夹");
    // linkedFolder's folder is replaced by a link to home, and linkedPage's Content.htm is a link
    // to private.htm, both outside the node folders.
    fs::remove_all(linkedFolder.GetFolder());
    fs::create_directory_symlink(home, linkedFolder.GetFolder());
    CNodeFile linkedPage = course.Root().AddChild("链接页面");
    fs::create_symlink(home / "private.htm", linkedPage.GetFolder() / "Content.htm");
    const std::string own = "N" + std::to_string(section.GetId());
    const std::string other = "N" + std::to_string(linkedFolder.GetId());
    const std::string page = "N" + std::to_string(linkedPage.GetId());
    struct Case {
        int type;
        std::string path;
        std::string refusal;
    };
    // An empty refusal means the path is accepted. A path that leaves and re-enters its own folder
    // is accepted; a web address is not checked as a path. Relative paths that climb out and
    // absolute paths are refused by name, and a path through a link is refused naming the link,
    // even when ".." would lead back into the course.
    const Case cases[] = {
        {NodeContentPage, own + "\\Content.htm", ""},
        {NodeContentFile, own + "\\..\\" + own + "\\a.doc", ""},
        {NodeContentLink, "http://example.com/../a.htm", ""},
        {NodeContentPage, "..\\..\\..\\home\\private.htm", "路径 ..\\..\\..\\home\\private.htm 不在课程文件夹之内"},
        {NodeContentFile, "/etc/passwd", "路径 /etc/passwd 不在课程文件夹之内"},
        {NodeContentPage, other + "\\Content.htm", (nodes / other).string() + " 是符号链接"},
        {NodeContentPage, other + "\\..\\" + own + "\\Content.htm", (nodes / other).string() + " 是符号链接"},
        {NodeContentInSiteLink, page + "\\Content.htm", (nodes / page / "Content.htm").string() + " 是符号链接"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(course.GetDatabase().SetNodeContent(section.GetId(), c.type, c.path, 0, "", ""));
        // A fresh CNodeFile built from the id, title and type reads the row just written.
        EXPECT_EQ(CNodeFile(course, section.GetId(), "第一章", c.type).ContentRefusal(), c.refusal) << c.path;
    }

    for (CNodeFile* linked : {&linkedFolder, &linkedPage}) {
        const fs::path target = linked->GetFolder() / "Content.htm";
        try {
            linked->SavePage("<p>mine</p>");
            ADD_FAILURE() << target;
        } catch (const Tamrovel::CRunException& refusal) {
            // The message names the linked folder for the first node and the linked page itself
            // for the second.
            const std::string link = (linked == &linkedFolder ? linked->GetFolder() : target).string();
            EXPECT_EQ(std::string(refusal.what()),
                      "页面 " + target.string() + " 没有保存：" + link + " 是符号链接，已拒绝写入。");
        }
    }
    // Neither file outside the course was written, and the page link is still a link rather than a
    // new file.
    EXPECT_EQ(ReadBytes(home / "Content.htm"), "HOME");
    EXPECT_EQ(ReadBytes(home / "private.htm"), "PRIVATE");
    EXPECT_TRUE(fs::is_symlink(linkedPage.GetFolder() / "Content.htm"));
}

// A teacher's page or text file reads in the section as its bytes say: the section's copy of one in
// UTF-8 that does not say so gets the mark browsers read it by (its size counted), every other
// copy keeps its bytes, and the teacher's file is never changed.
TEST_F(NodeFileTest, TheCopyOfAnUndeclaredUtf8PageOrTextIsMarkedAndOthersKeepTheirBytes)
{
    // Cases: UTF-8 without a declaration is marked; a utf-8 meta, CP936 bytes with or without a
    // declaration and plain ASCII are not. A .TXT whose words say "charset=gbk" is still marked,
    // while an .HTM with a gbk meta is not, though its bytes are UTF-8.
    const std::string text = "课程资料说明";
    const std::string gbPage = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><p>";
    const std::string mark(Tamrovel::kUtf8Mark);
    struct Case {
        const char* name;
        std::string bytes;
        bool marked;
    };
    const Case cases[] = {
        {"资料说明.txt", text + "\n", true},
        {"第一章.html", "<html><body><p>" + text + "</p></body></html>", true},
        {"utf8meta.htm", "<meta charset=\"utf-8\"><p>" + text + "</p>", false},
        {"gbmeta.htm", Tamrovel::ToCp936(gbPage + text), false},
        {"gb.htm", Tamrovel::ToCp936("<p>" + text + "</p>"), false},
        {"gb.txt", Tamrovel::ToCp936(text), false},
        {"ascii.txt", "notes", false},
        // A text file's words are no declaration, whatever the letter case of its name; a page's are.
        {"说明.TXT", "charset=gbk " + text, true},
        {"第二章.HTM", "<meta charset=\"gbk\"><p>" + text + "</p>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = MakeFile(course / "in" / c.name, c.bytes);
        CNodeFile child = course.Root().AddChild(c.name);
        child.CreateContent(FileParam(source));
        const std::string copy = ReadBytes(child.GetContentPath());
        // The copy carries kUtf8Mark before the bytes when marked, and the stored size counts the
        // mark.
        EXPECT_EQ(copy, c.marked ? mark + c.bytes : c.bytes);
        // The teacher's source file keeps its own bytes either way.
        EXPECT_EQ(ReadBytes(source), c.bytes);
        EXPECT_EQ(ReadRow(course, child.GetId()).size, static_cast<double>(copy.size()));
        EXPECT_EQ(child.GetViewKind(), ViewContent);
    }
}

// Pages and text files brought in with a folder (a site, a page's files folder, a folder import) are
// marked as single files are; other files stay as they are.
TEST_F(NodeFileTest, PagesAndTextsBroughtInWithAFolderAreMarkedToo)
{
    // In a site, the home page and a .TXT in a subfolder are marked; a CP936 page and a binary
    // file with UTF-8 bytes keep their bytes, and the source site is unchanged.
    const std::string page = "<p>第一章 绪论</p>";
    const std::string mark(Tamrovel::kUtf8Mark);
    MakeFile(course / "in/site/index.htm", page);
    MakeFile(course / "in/site/sub/notes.TXT", "说明");
    MakeFile(course / "in/site/sub/gb.htm", Tamrovel::ToCp936(page));
    MakeFile(course / "in/site/img/a.bin", "图片");
    NodeFileParam param;
    param.nCreateType = CreateSite;
    param.strSiteFolder = (course / "in/site").string();
    param.strSiteHomePage = (course / "in/site/index.htm").string();
    section.CreateContent(param);
    const fs::path site = fs::path(section.GetContentPath()).parent_path();
    EXPECT_EQ(ReadBytes(site / "index.htm"), mark + page);
    EXPECT_EQ(ReadBytes(site / "sub/notes.TXT"), mark + "说明");
    EXPECT_EQ(ReadBytes(site / "sub/gb.htm"), Tamrovel::ToCp936(page));
    EXPECT_EQ(ReadBytes(site / "img/a.bin"), "图片");
    EXPECT_EQ(ReadBytes(course / "in/site/index.htm"), page);

    // The frameset page itself is plain ASCII and stays as is; the page in its files folder is
    // marked.
    MakeFile(course / "in/lesson.htm", "<frameset><frame src=\"lesson.files/one.htm\"></frameset>");
    MakeFile(course / "in/lesson.files/one.htm", page);
    CNodeFile withFiles = course.Root().AddChild("lesson");
    withFiles.CreateContent(FileParam(course / "in/lesson.htm"));
    EXPECT_EQ(ReadBytes(withFiles.GetFolder() / "lesson.htm"),
              "<frameset><frame src=\"lesson.files/one.htm\"></frameset>");
    EXPECT_EQ(ReadBytes(withFiles.GetFolder() / "lesson.files/one.htm"), mark + page);

    MakeFile(course / "tree/资料说明.txt", "课程资料说明");
    MakeFile(course / "tree/第二章.html", page);
    CNodeFile folder = course.Root().AddChild("folder");
    // Importing a folder with "*.*" makes one child per file, and each child's copy starts with
    // the mark.
    ASSERT_TRUE(folder.ImportFolder(course / "tree", "*.*", 0));
    CNodeFileList children;
    ASSERT_TRUE(folder.GetChildren(children));
    ASSERT_EQ(children.size(), 2u);
    for (const auto& child : children)
        EXPECT_EQ(ReadBytes(child->GetContentPath()).substr(0, mark.size()), mark) << child->GetTitle();
}

TEST_F(NodeFileTest, CopyFolderToAndImportExportedContent)
{
    section.CreateContent(FileParam(MakeFile(course / "in/a.txt", "abc")));
    // Exports the section's folder; other already holds kept.txt, which the import must leave in
    // place.
    section.CopyFolderTo(course / "out/0");
    CNodeFile other = course.Root().AddChild("other");
    MakeFile(other.GetFolder() / "kept.txt");
    ASSERT_TRUE(other.ImportExportedContent(course / "out/0", NodeContentFile, section.GetPath(), 2));
    const Row row = ReadRow(course, other.GetId());
    // The stored path keeps everything after the section's "N<id>" and takes other's id instead:
    // "N4\<stamp>.txt" becomes "N6\<stamp>.txt" for other id 6.
    EXPECT_EQ(row.path, "N" + std::to_string(other.GetId()) + section.GetPath().substr(section.GetPath().find('\\')));
    EXPECT_EQ(row.openType, 2);
    EXPECT_EQ(ReadBytes(other.GetContentPath()), "abc");
    EXPECT_TRUE(fs::exists(other.GetFolder() / "kept.txt"));
    // An export folder that does not exist makes the import return false.
    EXPECT_FALSE(other.ImportExportedContent(course / "out/missing", NodeContentFile, "N1\\a.txt", 0));
}

}  // namespace
