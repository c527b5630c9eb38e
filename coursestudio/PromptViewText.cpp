/*
 * Gives the prompt view's text and refresh button state for each prompt kind; only the outside
 * editor prompt shows the refresh button.
 */
#include "coursestudio/PromptViewText.h"

PromptViewText PromptViewText::For(PromptKind prompt)
{
    switch (prompt) {
    case PromptNewWindow:
        return {"请您在浏览结束后,关闭打开的新窗口, (对于打开的全屏窗口，请使用Alt + F4关闭)", Hidden};
    case PromptOutsideEditor:
        return {"现在正在使用外部编辑器编辑内容, 请您在编辑结束后关闭窗口并点击“刷新显示”按钮查看内容。", Shown};
    case PromptRecorder:
        return {"现在正在启动视频课件制作工具制作视频。 请您在制作结束后,关闭窗口。", Hidden};
    case PromptNone:
        break;
    }
    return {};
}
