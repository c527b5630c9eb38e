// The course's questions of a folder import and a section transfer, asked from the job's worker,
// reach the user on the UI thread through the job runner, and no question ever holds a job.

#include "coursestore/FolderImport.h"
#include "coursestore/NodeFile.h"
#include "coursestore/NodeTransferTask.h"
#include "coursestore/tests/support/TestCourse.h"
#include "coursestudio/windows/UiThreadPrompt.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/JobRunner.h"
#include "promptkit/ThreadStatusDlg.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace Tamrovel::Test;
using Tamrovel::Dialog::MFC::CJobRunner;
using Tamrovel::Dialog::MFC::CThreadStatusDlg;
using Tamrovel::Dialog::MFC::CUiBridge;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

const fs::path kScreenshots = fs::path(SUITE_BINARY_DIR) / "screenshots";
// The head of a Word 97 document (an OLE compound file), which is what makes a ".doc" an Office file.
const std::string kWordDocument("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 document", 17);

// The windows' side of the prompt, recording on which thread each question reached it.
class CRecordingPrompt : public CUiThreadPrompt {
public:
    ~CRecordingPrompt() override { CloseQuestions(); }

    struct Asked {
        std::string what;
        std::thread::id thread;
    };
    std::vector<Asked> asked;
    // Called with the status box of the job up, on the thread the question reached.
    std::function<void()> whileAsked;

protected:
    bool AskYesNoAll(const std::string&, bool& always) override
    {
        Record("QueryYesNoAll");
        always = false;
        return false;
    }
    void ShowMessageBox(const std::string&, const std::string& caption, Tamrovel::MessageIcon) override
    {
        Record(caption);
    }
    void DispatchWhileWaiting() override {}

private:
    void Record(const std::string& what)
    {
        asked.push_back({what, std::this_thread::get_id()});
        if (whileAsked)
            whileAsked();
    }
};

class CPromptedCourse : public CTestCourse {
public:
    IUserPrompt* GetPrompt() override { return &prompt; }
    CRecordingPrompt prompt;
};

class JobPromptTest : public testing::Test {
protected:
    std::vector<std::string> AskedOnOtherThreads() const
    {
        std::vector<std::string> others;
        for (const auto& asked : course.prompt.asked)
            if (asked.thread != uiThread)
                others.push_back(asked.what);
        return others;
    }
    std::vector<std::string> Asked() const
    {
        std::vector<std::string> what;
        for (const auto& asked : course.prompt.asked)
            what.push_back(asked.what);
        return what;
    }

    const std::thread::id uiThread = std::this_thread::get_id();
    CPromptedCourse course;
    CNodeFile section = course.Root().AddChild("导入");
};

TEST_F(JobPromptTest, ImportAndTransferAskOnTheUiThread)
{
    MakeFile(course / "in/讲义.doc", kWordDocument);
    MakeFile(course / "in/smile😀.txt", "cannot be stored");
    MakeFile(course / "in/a.txt", "a");
    fs::create_directories(course / "no index");

    bool shot = false;
    course.prompt.whileAsked = [&] {
        if (shot || std::this_thread::get_id() != uiThread)
            return;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxDialog*>(window); box && box->IsShown())
                shot = SaveWindowScreenshot(box, kScreenshots / "JobPromptStatusBox.png");
    };
    {
        CThreadStatusDlg status;
        status.SetTitle("导入目录");
        EXPECT_FALSE(section.ImportFolder(course / "in", "*.*", 0, &status)) << "an entry was left out";
    }
    {
        CThreadStatusDlg status;
        status.SetTitle("导入目录");
        CNodeTransferTask task;
        EXPECT_FALSE(task.Execute(false, section, course / "no index", &status));
    }

    EXPECT_EQ(Asked(), (std::vector<std::string>{"QueryYesNoAll", "提示", "错误"}));
    EXPECT_EQ(AskedOnOtherThreads(), std::vector<std::string>{});
    EXPECT_TRUE(shot);
    // The answer "no" keeps the document as it is.
    CNodeFileList children;
    section.GetChildren(children);
    EXPECT_EQ(children.size(), 2u);
}

TEST_F(JobPromptTest, AQuestionWithoutAnyoneToAnswerItGetsTheSafeAnswer)
{
    MakeFile(course / "in/讲义.doc", kWordDocument);
    MakeFile(course / "in/smile😀.txt", "cannot be stored");
    // A job whose caller only waits for its end dispatches no events: nobody would ask.
    CImportFolderTask task;
    EXPECT_FALSE(task.Execute(section, course / "in", "*.*", 0, nullptr));
    EXPECT_EQ(Asked(), std::vector<std::string>{});
}

TEST_F(JobPromptTest, ACancelledJobOrAClosedBridgeEndsTheWaitWithoutAnAnswer)
{
    CUiBridge bridge;
    std::vector<std::thread::id> ran;
    const auto ask = [&] {
        ran.push_back(std::this_thread::get_id());
        return true;
    };
    {
        // The first question cancels the job: the next one is not asked.
        CJobRunner runner;
        const auto askAndCancel = [&] {
            runner.Cancel();
            return ask();
        };
        bool second = true;
        runner.Run([&](Tamrovel::CThreadTask&) {
            bridge.Ask<bool>(askAndCancel, false);
            second = bridge.Ask<bool>(ask, false);
            return true;
        });
        EXPECT_FALSE(second);
        EXPECT_EQ(ran, std::vector<std::thread::id>{uiThread});
    }
    {
        // The window goes (the bridge closes) while the question is on its way.
        CJobRunner runner([&](const std::string&, int) { bridge.Close(); });
        bool answered = true;
        runner.Run([&](Tamrovel::CThreadTask& task) {
            task.ShowStatus("closing");
            answered = bridge.Ask<bool>(ask, false);
            return true;
        });
        EXPECT_FALSE(answered);
        EXPECT_EQ(ran.size(), 1u);
    }
}

}  // namespace
