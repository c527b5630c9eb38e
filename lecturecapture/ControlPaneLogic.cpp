/*
 * Keeps the toolbar's button table without a window. The constructor fills captions and pictures
 * from kButtons and puts the pane in state 5. UpdateButtonState, SetFinalStreamExists and
 * UpdateFeruleType change the table. ApplyStateRules recomputes the rules that depend on the
 * stored state, pointer flag and final-stream flag, so these methods can be called in any order.
 * RunCommand maps a clicked position to calls on the project window.
 */
#include "lecturecapture/ControlPaneLogic.h"

namespace Tamrovel::Recorder {

namespace {

struct ButtonText {
    int position;
    int picture;
    const char* caption;
    const char* toolTip;
};

// Positions not listed here are separators, which keep picture 0 and empty texts.
const ButtonText kButtons[] = {
    {CControlPaneLogic::btnRecord, 1, "录制", "开始录制"},
    {CControlPaneLogic::btnPause, 2, "暂停", "暂停录制"},
    {CControlPaneLogic::btnStop, 3, "停止", "停止录制"},
    {CControlPaneLogic::btnNext, 4, "下一节", "下一节"},
    {CControlPaneLogic::btnFerule, CControlPaneLogic::kFerulePictureBase, "教鞭图案", "选择教鞭图案"},
    {CControlPaneLogic::btnHideFerule, 5, "隐藏教鞭", "隐藏教鞭"},
    {CControlPaneLogic::btnShowFerule, 6, "显示教鞭", "显示教鞭"},
    {CControlPaneLogic::btnFullScreen, 7, "全屏", "开始全屏录制"},
    {CControlPaneLogic::btnPreview, 8, "预览...", "预览录制结果"},
    {CControlPaneLogic::btnProperties, 9, "属性...", "设置工程属性"},
};

}  // namespace

bool RecordingCommandsFor(int state, RecordingCommands& commands)
{
    // Other states return false, so callers leave the record, pause and stop buttons as they were.
    if (state != 2 && state != 3 && state != 5)
        return false;
    // State 2 hides start, shows pause and enables stop. State 3 shows start and enables stop.
    // State 5 shows start and disables stop.
    commands.startShown = state != 2;
    commands.pauseShown = state == 2;
    commands.stopEnabled = state != 5;
    return true;
}

CControlPaneLogic::CControlPaneLogic()
{
    // Separator flags are set for all 18 positions before the texts, so every slot is initialized.
    for (int position = 1; position <= kPositions; ++position)
        m_buttons[position - 1].separator = IsSeparator(position);
    for (const ButtonText& text : kButtons) {
        ButtonState& button = m_buttons[text.position - 1];
        button.picture = text.picture;
        button.caption = text.caption;
        button.toolTip = text.toolTip;
    }
    // Starts in state 5 with the pointer shown: record and properties are usable, stop is
    // disabled, and preview stays disabled until a final stream is reported.
    UpdateButtonState(5, true, false);
}

bool CControlPaneLogic::IsSeparator(int position)
{
    switch (position) {
    case 1:
    case 4:
    case 6:
    case 8:
    case 10:
    case 13:
    case 15:
    case 17:
        return true;
    default:
        return false;
    }
}

void CControlPaneLogic::UpdateButtonState(int state, bool pointerShown, bool /*fullScreen*/)
{
    m_nState = state;
    m_bPointerShown = pointerShown;
    RecordingCommands commands;
    if (RecordingCommandsFor(state, commands)) {
        m_buttons[btnRecord - 1].shown = commands.startShown;
        m_buttons[btnPause - 1].shown = commands.pauseShown;
        m_buttons[btnStop - 1].enabled = commands.stopEnabled;
        // Properties is gated inside the same branch, so it changes only in states 2, 3 and 5 and
        // is enabled only in 5.
        m_buttons[btnProperties - 1].enabled = state == 5;
    }
    ApplyStateRules();
}

void CControlPaneLogic::ApplyStateRules()
{
    // These rules run in every state from the stored values, so SetFinalStreamExists can apply
    // them alone.
    m_buttons[btnFerule - 1].enabled = m_nState == 5;
    m_buttons[btnHideFerule - 1].shown = m_bPointerShown;
    m_buttons[btnShowFerule - 1].shown = !m_bPointerShown;
    // Preview needs both state 5 and a final stream.
    m_buttons[btnPreview - 1].enabled = m_nState == 5 && m_bFinalStream;
}

void CControlPaneLogic::UpdateNextState(bool canGoNext)
{
    m_buttons[btnNext - 1].enabled = canGoNext;
}

void CControlPaneLogic::SetFinalStreamExists(bool exists)
{
    m_bFinalStream = exists;
    ApplyStateRules();
}

void CControlPaneLogic::UpdateFeruleType(int feruleIndex)
{
    // A negative index is clamped to 0; for example, index 2 shows picture 12.
    m_nFerule = feruleIndex < 0 ? 0 : feruleIndex;
    m_buttons[btnFerule - 1].picture = kFerulePictureBase + m_nFerule;
}

bool CControlPaneLogic::RunCommand(IProjectWindow& project, int position)
{
    switch (position) {
    case btnRecord:
        project.StartRecord();
        return true;
    case btnPause:
        project.PauseRecord();
        return true;
    case btnStop:
        project.StopRecord();
        return true;
    case btnNext:
        project.PPTGoNext();
        return true;
    case btnHideFerule:
        project.ShowFerule(false, false);
        return true;
    case btnShowFerule:
        project.ShowFerule(true, false);
        return true;
    case btnFullScreen:
        // Full screen is entered before recording starts.
        project.ShowFullScreen(true);
        project.StartRecord();
        return true;
    case btnPreview:
        project.PreviewResult();
        return true;
    // The pointer, properties and separator positions fall through to false.
    default:
        return false;
    }
}

}  // namespace Tamrovel::Recorder
