#pragma once
// For the frame's window tests: 编辑栏目文件 on the page section the tree has selected.

#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "htmlpane/tests/support/UiTestApp.h"

#include <chrono>

// The editor the frame shows for the page, once the page had time to load; null when the frame
// shows another view.
inline CEditorView* EditSelectedPage(CMainFrame& frame)
{
    frame.GetBookTreeView()->EditNodeFile();
    if (frame.GetCurrentView() != frame.Splitter().GetView(frame.GetViewIndex(ViewEditor)))
        return nullptr;
    Tamrovel::Test::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    return &static_cast<CHostedView<CEditorView>*>(frame.GetCurrentView())->Inner();
}
