// The tool-button view without a window: which view its view button asks for, or what it says,
// and the texts it shows of each section.
#include "coursestudio/ToolBtnViewLogic.h"
#include "coursestudio/PromptViewText.h"
#include "support/TreeCourse.h"

#include "coursestore/NodeContentType.h"
#include "coursestore/NodeFileParam.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(ToolBtnViewLogicTest, ViewButtonPreviewsAVideoOnlyWithThePlayer)
{
    const std::string noPlayer = "系统检测到您的计算机没有安装Windows Media Player 9, 无法预览视频。";
    const struct {
        int type;
        bool hasPlayer;
        std::optional<ViewKind> view;
        std::string message;
        bool saveCopy;
    } cases[] = {
        {NodeContentVideo, true, ViewVideoPreview, "", false},
        {NodeContentVideo, false, std::nullopt, noPlayer, false},
        // A file is offered for saving, as a browser offers a download, whatever the player.
        {NodeContentFile, true, std::nullopt, "", true},
        {NodeContentFile, false, std::nullopt, "", true},
        // Other kinds never show this view: the button does nothing for them.
        {NodeContentNone, false, std::nullopt, "", false},
        {NodeContentPage, true, std::nullopt, "", false},
        {NodeContentLink, true, std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        const CToolBtnViewLogic::ViewAction action = CToolBtnViewLogic::ViewButtonAction(c.type, c.hasPlayer);
        EXPECT_EQ(action.view, c.view) << c.type << " " << c.hasPlayer;
        EXPECT_EQ(action.strMessage, c.message) << c.type << " " << c.hasPlayer;
        EXPECT_EQ(action.bSaveCopy, c.saveCopy) << c.type << " " << c.hasPlayer;
    }
}

// A video shown after a file section has neither the file's name nor its comment, and no section
// leaves anything of the one before.
TEST(ToolBtnViewLogicTest, EverySectionShowsItsOwnTextsAfterAnother)
{
    CTreeCourse course;
    const std::filesystem::path calendar = course.Folder() / "work" / "教学日历.xls";
    std::filesystem::create_directories(calendar.parent_path());
    std::ofstream(calendar, std::ios::binary) << "xls";
    const int fileId = course.Add(3, "教学日历");
    CNodeFile file(course, fileId, "教学日历", -1);
    NodeFileParam param;
    param.nCreateType = CreateOutsideFile;
    param.strOutsideFile = calendar.string();
    param.strComment = "本学期的教学进度安排";
    file.CreateContent(param);
    ASSERT_EQ(file.GetType(), NodeContentFile);
    const int videoId = course.Add(3, "1.2 课堂录像");
    CNodeFile video(course, videoId, "1.2 课堂录像", NodeContentVideo);

    CToolBtnViewLogic logic;
    logic.ShowNode(&file);
    EXPECT_EQ(logic.Shown().strFileName, "教学日历.xls");
    EXPECT_EQ(logic.Shown().strComment, "本学期的教学进度安排");
    EXPECT_EQ(logic.Shown().strViewButton, "下载(&D)");

    logic.ShowNode(&video);
    CToolBtnViewLogic::Texts videoTexts;
    videoTexts.strKind = "视频";
    videoTexts.strViewButton = "预览(&V)";
    videoTexts.strEditButton = "重录(&E)";
    EXPECT_EQ(logic.Shown(), videoTexts);

    // Back to the file: its own texts again.
    logic.ShowNode(&file);
    EXPECT_EQ(logic.Shown(), CToolBtnViewLogic::GetTexts(file));
    EXPECT_EQ(logic.Shown().strFileName, "教学日历.xls");

    // No section, or a kind this view never shows: nothing at all.
    logic.ShowNode(nullptr);
    EXPECT_EQ(logic.Shown(), CToolBtnViewLogic::Texts{});
    const int emptyId = course.Add(3, "空栏目");
    CNodeFile empty(course, emptyId, "空栏目", NodeContentNone);
    logic.ShowNode(&file);
    logic.ShowNode(&empty);
    EXPECT_EQ(logic.Shown(), CToolBtnViewLogic::Texts{});
}

// A colleague's file section whose path leaves the course or passes a link: 下载 and 转化为HTML
// refuse it by that path and read nothing of it.
TEST(ToolBtnViewLogicTest, AFileOutOfTheCourseOrThroughALinkIsNeitherCopiedNorConverted)
{
    CTreeCourse course;
    const std::filesystem::path home = course.Folder() / "home";
    std::filesystem::create_directories(home);
    std::ofstream(home / "私人.doc", std::ios::binary) << "PRIVATE";
    const std::filesystem::path nodes = course.GetNodeResourceFolder();
    std::filesystem::create_directory_symlink(home, nodes / "N90");
    const int id = course.Add(3, "资料");
    const std::filesystem::path copy = course.Folder() / "copy.doc";
    const struct {
        std::string path;
        std::string refusal;
    } cases[] = {
        {"..\\..\\..\\home\\私人.doc", "路径 ..\\..\\..\\home\\私人.doc 不在课程文件夹之内，已拒绝。"},
        {(home / "私人.doc").string(), "路径 " + (home / "私人.doc").string() + " 不在课程文件夹之内，已拒绝。"},
        {"N90\\私人.doc", (nodes / "N90").string() + " 是符号链接，已拒绝。"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(course.GetDatabase().SetNodeContent(id, NodeContentFile, c.path, 0, "私人.doc", ""));
        CNodeFile file(course, id, "资料", NodeContentFile);
        EXPECT_EQ(CToolBtnViewLogic::SaveCopy(file, copy), c.refusal);
        EXPECT_EQ(CToolBtnViewLogic::SaveAsHtml(file), c.refusal);
        EXPECT_FALSE(std::filesystem::exists(copy)) << c.path;
        EXPECT_EQ(course.GetDatabase().GetPath(id), c.path);
    }
}
