#pragma once
// The progress page without its window: the job gathered from the other pages, one compose
// worker (a CThreadTask started while the wizard goes on with its events) that runs the
// application-website composer and then the course-site composer, each on a worker of its own
// with this object as callback, the step marks and the result.

#include "sitecomposer/ApplySettingPageLogic.h"
#include "sitecomposer/BookHtmlSettingPageLogic.h"
#include "sitecomposer/CompilerWizardLogic.h"
#include "sitecomposer/SelectDestDirPageLogic.h"

#include "foundation/ThreadCallBackBasic.h"
#include "foundation/ThreadTask.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <string>

class CProgressPageLogic : public Tamrovel::Win32::MFC::CThreadCallBackBasic {
public:
    static constexpr int StepCount = 5;
    static constexpr std::array<const char*, StepCount> StepTexts = {"正在拷贝申报网站模板...", "正在合成申报网站页面...",
                                                                     "正在拷贝课程网站文件到目标目录...",
                                                                     "正在合成内容...", "正在转换为HTML格式..."};

    // The window side; called from the compose thread and the workers, so an implementation
    // carries each call over to the UI thread. Its reports are the status line and the bar of
    // the step that runs.
    class IView : public Tamrovel::IProgress {
    public:
        // Step i runs now (the status line is cleared and the bar set to 0); step i-1 is done.
        virtual void MarkStep(int step) = 0;
        // The composition ended as a whole, without a cancel or with one that came too late: on to
        // the finish page.
        virtual void ComposeEnded() = 0;
        // The compose thread's last act, after a cancel too: wakes a window waiting for its end.
        virtual void ComposeThreadEnded() {}
    };

    struct RowState {
        bool Enabled = true;
        bool Shown = true;
    };

    CProgressPageLogic(const CCompilerWizardLogic& wizard, IView* view);
    ~CProgressPageLogic() override;

    void SetSchoolInfo(int province, const std::string& schoolName);
    void SetTemplatesFolder(const std::filesystem::path& folder) { m_templatesFolder = folder; }

    void LoadComposeSettings(const CApplySettingPageLogic& apply, const CBookHtmlSettingPageLogic& bookHtml,
                             const CSelectDestDirPageLogic& destDir);
    std::array<RowState, StepCount> StepRows() const;
    // The status line while a cancel stops the run, and while the run then removes its unfinished
    // work (which takes what the disk needs for as many files as were made).
    static constexpr const char* CancellingText = "正在取消合成，请稍候...";
    static constexpr const char* CancelDiscardingText = "正在取消合成，删除未完成的合成结果...";

    // Clears the cancel flag and starts the compose worker.
    void Start();
    // The teacher's confirmed cancel: the run stops at its next check and removes its work; the
    // view shows CancellingText at once and, from then on, what the cancel is doing. Once the last
    // composer's work is in place nothing is cancelled: the view goes on with its removal of what
    // that work replaced.
    void CancelComposing();
    // Runs the composition on the calling thread (the compose thread's body).
    void RunCompileThread();
    // Asks for a cancel and blocks until the compose thread has ended. A window first waits with
    // its events flowing until IsComposing is false (ComposeThreadEnded wakes it), then calls this.
    void CancelAndWait();
    bool IsComposing() const { return m_bComposing; }
    // The run ended as a whole, without a cancel or with one that came too late: the wizard goes
    // on to the finish page, also when the teacher answered a cancel question meanwhile.
    bool HasEnded() const { return m_bEnded; }
    // A cancel was asked, but every composer had already put its work in place: the run ended as
    // it would have without the cancel, a success that the result text tells.
    bool CancelCameTooLate() const { return m_bCancelTooLate; }
    // The step a status text names, -1 for none.
    static int StepOfText(const std::string& text);

    void OnStatus(const std::string& text, int position) override;
    // The flag is cleared once, when the compose thread starts: a cancel asked between two
    // composers must stop the second.
    void OnStart() override {}

    // The job.
    std::string m_strApplyProject;
    std::string m_strBookProject;
    int m_nLinkMode = 0;
    std::string m_strLinkUrl;
    std::string m_strDestDir;
    // The result of every composer that ran: success only when each of them succeeded; the
    // texts of all of them, each under its composer's name.
    bool m_bSuccess = false;
    std::string m_strError;

private:
    void ComposeApplySite();
    void ComposeBookSite();
    void SetResult(const char* composer, int state, const std::string& text);

    const CCompilerWizardLogic& m_wizard;
    IView* m_pView;
    int m_nProvince = 0;
    std::string m_strSchoolName;
    std::filesystem::path m_templatesFolder;
    // Waited for without a callback: the composers report through this object, on workers of
    // their own, and the window waits for the end with its own events (ComposeThreadEnded).
    Tamrovel::CThreadTask m_task;
    std::atomic<bool> m_bComposing{false};
    int m_nResults = 0;
    std::atomic<bool> m_bCancelTooLate{false};
    std::atomic<bool> m_bEnded{false};
    // The last composer's work is in place and it removes what that replaced (CBookCompiler::ReplacedText).
    std::atomic<bool> m_bReplacing{false};
    // The application composer refused a target of someone else's files: the course site stays out of it too.
    bool m_bTargetRefused = false;
};
