#include "sitecomposer/ProgressPageLogic.h"

#include "sitecomposer/ApplyCompiler.h"
#include "sitecomposer/BookCompiler.h"
#include "sitecomposer/BookHtmlCompiler.h"
#include "sitecomposer/BookTvkCompiler.h"

#include "coursestore/AppInfo.h"
#include "foundation/PathUtil.h"

namespace fs = std::filesystem;

namespace {
// Each composer's text in the result stands under the name of its group of steps.
constexpr const char* kApplyComposer = "申报网站合成：";
constexpr const char* kBookComposer = "课程网站合成：";
constexpr const char* kPackageComposer = "翠岭课堂格式合成：";
constexpr const char* kCancelTooLate = "取消的请求到达时合成已经完成，新的内容已经放入目标文件夹。";
}  // namespace

CProgressPageLogic::CProgressPageLogic(const CCompilerWizardLogic& wizard, IView* view)
    : m_wizard(wizard),
      m_pView(view)
{
    const CAppInfo& info = CAppInfo::GetInstance();
    m_nProvince = info.GetProvince();
    m_strSchoolName = info.GetSchoolName();
}

CProgressPageLogic::~CProgressPageLogic()
{
    CancelAndWait();
}

void CProgressPageLogic::SetSchoolInfo(int province, const std::string& schoolName)
{
    m_nProvince = province;
    m_strSchoolName = schoolName;
}

void CProgressPageLogic::LoadComposeSettings(const CApplySettingPageLogic& apply,
                                             const CBookHtmlSettingPageLogic& bookHtml,
                                             const CSelectDestDirPageLogic& destDir)
{
    const ComposeCommandLine& line = m_wizard.GetCommandLine();
    if (!line.m_strApplyProject.empty()) {
        m_strApplyProject = line.m_strApplyProject;
        m_nLinkMode = apply.m_nLinkMode;
        m_strBookProject = apply.m_strBookProject;
        m_strLinkUrl = apply.m_strLinkUrl;
    } else if (line.m_nMode == ComposeCommandLine::ModeHtmlSite) {
        m_strApplyProject = bookHtml.m_strApplyProject;
        m_strBookProject = line.m_strBookProject;
        m_nLinkMode = 1;
    } else {
        m_strBookProject = line.m_strBookProject;
    }
    m_strDestDir = destDir.m_strDestDir;
}

std::array<CProgressPageLogic::RowState, CProgressPageLogic::StepCount> CProgressPageLogic::StepRows() const
{
    std::array<RowState, StepCount> rows{};
    if (m_strApplyProject.empty())
        rows[0].Enabled = rows[1].Enabled = false;
    if (m_strBookProject.empty())
        rows[2].Enabled = rows[3].Enabled = rows[4].Enabled = false;
    else if (m_wizard.GetCommandLine().m_nMode == ComposeCommandLine::ModeClassroomPackage)
        rows[4].Shown = false;
    return rows;
}

void CProgressPageLogic::Start()
{
    // Cleared here, before the thread exists: a cancel asked as soon as Start returns must stay.
    m_bCancel = false;
    m_bComposing = true;
    m_task.Start(
        [this](Tamrovel::CThreadTask&) {
            // The page waits for this notice: it is given on every path, a throw included (the
            // composers turn their own failures into states; this covers what is left).
            struct EndNotice {
                CProgressPageLogic& logic;
                ~EndNotice()
                {
                    logic.m_bComposing = false;
                    if (logic.m_pView)
                        logic.m_pView->ComposeThreadEnded();
                }
            } endNotice{*this};
            RunCompileThread();
            return true;
        },
        nullptr);
}

void CProgressPageLogic::RunCompileThread()
{
    m_bCancelTooLate = false;
    m_bEnded = false;
    m_bReplacing = false;
    const int planned = m_nResults + (m_strApplyProject.empty() ? 0 : 1) + (m_strBookProject.empty() ? 0 : 1);
    if (!m_strApplyProject.empty())
        ComposeApplySite();
    if (!m_strBookProject.empty() && !m_bCancel && !m_bTargetRefused)
        ComposeBookSite();
    // A composer whose work has taken the target's place ends as done whatever the cancel says.
    if (m_bCancel && m_nResults == planned && m_bSuccess) {
        m_bCancelTooLate = true;
        m_strError += std::string(m_strError.empty() ? "" : "\n") + kCancelTooLate;
    }
    m_bEnded = !m_bCancel || m_bCancelTooLate;
    if (m_bEnded && m_pView)
        m_pView->ComposeEnded();
}

void CProgressPageLogic::CancelComposing()
{
    Cancel();
    if (m_pView && m_bComposing && !m_bReplacing)
        m_pView->OnStatus(CancellingText, -1);
}

void CProgressPageLogic::CancelAndWait()
{
    Cancel();
    m_task.Wait();
}

int CProgressPageLogic::StepOfText(const std::string& text)
{
    for (int i = 0; i < StepCount; ++i) {
        if (text == StepTexts[i])
            return i;
    }
    return -1;
}

void CProgressPageLogic::OnStatus(const std::string& text, int position)
{
    if (!m_pView)
        return;
    // Once cancelled, what the run still reports of its work would read as if it went on; the
    // removal of what a completed run replaced goes on whatever the cancel, and says so.
    if (text == CBookCompiler::ReplacedText)
        m_bReplacing = true;
    if (m_bCancel && position != -1 && !m_bReplacing) {
        m_pView->OnStatus(text == CBookCompiler::DiscardText ? CancelDiscardingText : CancellingText, position);
        return;
    }
    if (position != -1) {
        m_pView->OnStatus(text, position);
        return;
    }
    if (const int step = StepOfText(text); step >= 0)
        m_pView->MarkStep(step);
}

void CProgressPageLogic::ComposeApplySite()
{
    ApplyCompileParam param;
    param.Province = m_nProvince;
    param.SchoolName = m_strSchoolName;
    param.ApplyProject = m_strApplyProject;
    param.LinkMode = m_nLinkMode;
    param.LinkUrl = m_strLinkUrl;
    param.TargetFolder = m_strDestDir;
    CApplyCompiler compiler;
    compiler.SetParam(param);
    // The application templates stand beside the course-site templates in SysData.
    if (!m_templatesFolder.empty())
        compiler.SetTemplatesFolder(m_templatesFolder.parent_path() / "VoduzadorozTemplates");
    const int state = compiler.Compose(this);
    m_bTargetRefused = compiler.TargetRefused();
    SetResult(kApplyComposer, state, compiler.GetErrorText());
}

void CProgressPageLogic::ComposeBookSite()
{
    if (m_wizard.GetCommandLine().m_nMode == ComposeCommandLine::ModeClassroomPackage) {
        ClassroomPackageJob job;
        job.Project = m_strBookProject;
        job.Target = m_strDestDir;
        job.Province = m_nProvince;
        job.SchoolName = m_strSchoolName;
        job.TemplatesFolder = m_templatesFolder;
        // The empty package lies in SysData beside the template library.
        if (!m_templatesFolder.empty())
            job.EmptyPackageFolder = m_templatesFolder.parent_path() / "TVKEmptyData";
        const ClassroomPackageResult result = ComposeClassroomPackage(job, this);
        SetResult(kPackageComposer, result.State, result.ErrorText);
        return;
    }
    HtmlSiteJob job;
    job.Project = m_strBookProject;
    job.Target = m_strApplyProject.empty() ? fs::path(m_strDestDir)
                                           : fs::path(Tamrovel::RemoveSeparator(m_strDestDir, '/')) / "Course";
    job.Province = m_nProvince;
    job.SchoolName = m_strSchoolName;
    job.TemplatesFolder = m_templatesFolder;
    std::string error;
    const int state = ComposeHtmlCourseSite(job, this, error);
    SetResult(kBookComposer, state, error);
}

void CProgressPageLogic::SetResult(const char* composer, int state, const std::string& text)
{
    // A later composer's success must not hide an earlier one's failure.
    const bool done = state == Tamrovel::CThreadTask::stateDone;
    m_bSuccess = done && (m_nResults == 0 || m_bSuccess);
    ++m_nResults;
    std::string said = text;
    if (said.empty() && !done)
        said = state == Tamrovel::CThreadTask::stateCancelled ? "合成已取消。" : "合成失败。";
    if (said.empty())
        return;
    if (!m_strError.empty())
        m_strError += "\n";
    m_strError += composer + said;
}
