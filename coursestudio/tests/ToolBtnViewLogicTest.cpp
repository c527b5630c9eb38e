// The tool-button view's view button without a window: which view it asks for, or what it says.
#include "coursestudio/ToolBtnViewLogic.h"
#include "coursestudio/ViewKind.h"

#include "coursestore/NodeContentType.h"

#include <gtest/gtest.h>

TEST(ToolBtnViewLogicTest, ViewButtonPreviewsAVideoOnlyWithThePlayer)
{
    const std::string noPlayer = "系统检测到您的计算机没有安装Windows Media Player 9, 无法预览视频。";
    const struct {
        int type;
        bool hasPlayer;
        std::optional<ViewKind> view;
        std::string message;
    } cases[] = {
        {NodeContentVideo, true, ViewVideoPreview, ""},
        {NodeContentVideo, false, std::nullopt, noPlayer},
        // A file is downloaded through the content view whatever the player.
        {NodeContentFile, true, ViewContent, ""},
        {NodeContentFile, false, ViewContent, ""},
        // Other kinds never show this view: the button does nothing for them.
        {NodeContentNone, false, std::nullopt, ""},
        {NodeContentPage, true, std::nullopt, ""},
        {NodeContentLink, true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const CToolBtnViewLogic::ViewAction action = CToolBtnViewLogic::ViewButtonAction(c.type, c.hasPlayer);
        EXPECT_EQ(action.view, c.view) << c.type << " " << c.hasPlayer;
        EXPECT_EQ(action.strMessage, c.message) << c.type << " " << c.hasPlayer;
    }
}
