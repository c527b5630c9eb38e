// bench-editor-keys: CourseStudio as it ships (its application, frame and editor), started on the
// course project given; once the course is open, the section titled BENCH_SECTION gets the page
// BENCH_PAGE as its Content.htm, is selected in the tree and edited with 编辑内容, as a teacher
// does; then the editor's design pane gets the typing of KeyTiming.h. The program must lie in a
// program folder (SysData, the web engine module).
#include "KeyTiming.h"

#include "coursestore/CourseSession.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/EditorView.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/StudioWxApp.h"
#include "uikit/ProgramMain.h"

#include <wx/timer.h>
#include <wx/webview.h>

#include <filesystem>
#include <string>

class CBenchStudioApp : public CStudioWxApp {
public:
    bool OnInit() override
    {
        if (!CStudioWxApp::OnInit())
            return false;
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        m_timer.Start(100);
        return true;
    }

private:
    CMainFrame* Frame() const
    {
        CCourseStudioApp* app = CCourseStudioApp::Get();
        return app && app->IsCourseOpen() ? app->GetMainFrame() : nullptr;
    }

    // One step of the way to the typing each tick, each once its condition holds.
    void Step()
    {
        CMainFrame* frame = Frame();
        if (!frame || !frame->IsShownOnScreen())
            return;
        CBookTreeView& tree = *frame->GetBookTreeView();
        if (m_nId < 0) {
            m_nId =
                frame->App().GetCourse()->GetDatabase().GetNodeByTitle(BenchKeys::Setting("BENCH_SECTION", "课程简介")).Id;
            if (m_nId <= 0)
                BenchKeys::EndWithReport("no section " + BenchKeys::Setting("BENCH_SECTION", "课程简介") + "\n");
            tree.SelectItem(tree.GetTreeItem(tree.GetLogic().RevealItemById(m_nId)));
            return;
        }
        CBookShowView* view = frame->GetCurrentView();
        if (!m_bEditing) {
            if (!view || !view->m_pNode || view->m_pNode->GetId() != m_nId)
                return;
            std::filesystem::copy_file(BenchKeys::Setting("BENCH_PAGE", ""), view->m_pNode->GetContentPath(),
                                       std::filesystem::copy_options::overwrite_existing);
            m_bEditing = true;
            tree.EditNodeFile();
            return;
        }
        auto* editor = dynamic_cast<CHostedView<CEditorView>*>(view);
        wxWebView* pane = editor ? editor->Inner().GetDesignPane().GetWebView() : nullptr;
        if (!pane)
            BenchKeys::EndWithReport("编辑内容 showed no editor\n");
        m_timer.Stop();
        BenchKeys::TypeIntoPage(pane);
    }

    wxTimer m_timer;
    int m_nId = -1;
    bool m_bEditing = false;
};

SUITE_IMPLEMENT_APP(CBenchStudioApp);
