// The recorder's dialogs as real windows: the wizard and the settings dialog driven through their
// controls and photographed, the project dialog, the pointer picker and the message box.
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/Ferule.h"
#include "lecturecapture/windows/ChooseCursorDlg.h"
#include "lecturecapture/windows/CreateProjectWizardDlg.h"
#include "lecturecapture/windows/FeruleCursor.h"
#include "lecturecapture/windows/MsgBoxEx.h"
#include "lecturecapture/windows/ProjectDlg.h"
#include "lecturecapture/windows/ProjectSettingsDlg.h"
#include "lecturecapture/windows/SettingsSheets.h"
#include "support/RecorderFixtures.h"
#include "uikit/WxLocale.h"

#include "../../htmlpane/tests/support/UiTestApp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
using namespace Tamrovel::Test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    return RunUiTests(argc, argv);
}

namespace {

fs::path Screenshot(const char* name)
{
    return fs::path(SUITE_BINARY_DIR) / "screenshots" / name;
}

// Records each message box with its button labels and where it was placed, and answers it.
class CBoxRecorder : public wxModalDialogHook {
public:
    struct Box {
        std::string text;
        std::string yes;
        std::string no;
        wxRect rect;
    };
    explicit CBoxRecorder(int answer) : m_answer(answer) { Register(); }
    ~CBoxRecorder() override { Unregister(); }
    std::vector<Box> boxes;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        boxes.push_back({box->GetMessage().utf8_string(), box->GetYesLabel().utf8_string(), box->GetNoLabel().utf8_string(),
                         dialog->GetScreenRect()});
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};

class RecorderDialogs : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Ui::LoadWxChineseCatalog();
        Testing::UseBuildProgramFolder();
    }

    Testing::CTempFolder m_temp;
};

}  // namespace

TEST_F(RecorderDialogs, MessageBoxCentresOverItsOwnerWithTheCallersCaptions)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(60, 40), wxSize(500, 360));
    frame->Show();
    PumpEvents(200ms);
    {
        CBoxRecorder recorder(wxID_YES);
        EXPECT_EQ(MsgBoxEx(frame, "录制已暂停，请您选择下面的操作", vbYesNo, kRecorderTitle, {"继续录制", "停止录制"}), vbYes);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].yes, "继续录制");
        EXPECT_EQ(recorder.boxes[0].no, "停止录制");
        const wxPoint centre = recorder.boxes[0].rect.GetPosition() + recorder.boxes[0].rect.GetSize() / 2;
        const wxRect owner = frame->GetScreenRect();
        const wxPoint ownerCentre = owner.GetPosition() + owner.GetSize() / 2;
        EXPECT_LE(std::abs(centre.x - ownerCentre.x), 2);
        EXPECT_LE(std::abs(centre.y - ownerCentre.y), 2);
    }
    {
        CBoxRecorder recorder(wxID_NO);
        EXPECT_EQ(MsgBoxEx(frame, "问题", vbYesNo | vbQuestion), vbNo);
    }
    {
        CBoxRecorder recorder(wxID_CANCEL);
        EXPECT_EQ(MsgBoxEx(frame, "问题", vbOKCancel), vbCancel);
    }
    frame->Destroy();
}

TEST_F(RecorderDialogs, TheWizardCreatesAProjectAndAsksOnlyOnNext)
{
    const std::string deck = Testing::MakeSavedShow(m_temp / "slides", "show", {"第一页"}).string();
    m_temp.Write("Projects/旧课/旧课.prj", "[Project]\r\nName=旧课\r\n");
    CBoxRecorder boxes(wxID_OK);
    auto* wizard = new dlgCreateProjectWizard(nullptr);
    CProjectSetting fresh;
    fresh.ProjectFolder = (m_temp / "Projects").string() + "/";
    wizard->SetProjectSetting(fresh);
    wizard->Show();
    auto* path = static_cast<sheetProjectPath*>(wizard->GetSheet(0));
    EXPECT_FALSE(wizard->cmdNext->IsEnabled());
    for (const char* typed : {"旧", "旧课"})
        path->txtProjectName->SetValue(wxString::FromUTF8(typed));
    EXPECT_EQ(path->txtProjectFolder->GetValue().utf8_string(), (m_temp / "Projects/旧课").string());
    EXPECT_TRUE(wizard->cmdNext->IsEnabled());
    EXPECT_FALSE(wizard->cmdFinish->IsEnabled());
    EXPECT_TRUE(boxes.boxes.empty()) << "typing asks nothing";
    ASSERT_TRUE(SaveWindowScreenshot(wizard, Screenshot("RecorderWizard.png")));

    Click(wizard, wxID_FORWARD);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "目录 " + (m_temp / "Projects/旧课").string() + " 已经存在，要清空该目录吗？");
    EXPECT_FALSE(fs::exists(m_temp / "Projects/旧课"));
    EXPECT_EQ(wizard->Logic().GetStep(), 1);

    auto* course = static_cast<sheetCourseInfo*>(wizard->GetSheet(1));
    course->txtCourseName->SetValue(wxString::FromUTF8("计算机网络"));
    course->txtTeacherName->SetValue(wxString::FromUTF8("王老师"));
    Click(wizard, wxID_FORWARD);
    static_cast<sheetPPTPath*>(wizard->GetSheet(2))->txtPPTFile->SetValue(wxString::FromUTF8(deck));
    EXPECT_TRUE(wizard->cmdFinish->IsEnabled());
    Click(wizard, wxID_FORWARD);
    ASSERT_TRUE(SaveWindowScreenshot(wizard, Screenshot("RecorderWizardInput.png")));
    wizard->Hide();

    wizard->CallAfter([wizard] { Click(wizard, wxID_OK); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    EXPECT_TRUE(wizard->bResult);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    const CProjectSetting& made = wizard->GetProjectSetting();
    EXPECT_EQ(made.ProjectName, "旧课");
    EXPECT_EQ(made.CourseName, "计算机网络");
    EXPECT_TRUE(fs::exists(made.GetProjectFileName()));
    EXPECT_TRUE(fs::exists(made.GetPPTHtmFolder() / "frame.htm"));
    wizard->Destroy();
}

TEST_F(RecorderDialogs, TheSettingsDialogOpensOnTheTabAskedFor)
{
    CProjectSetting ps;
    ps.ProjectName = "Template";
    ps.ProjectFolder = (m_temp / "V5").string();
    ps.CourseName = "计算机网络";
    ps.TeacherName = "王老师";
    ps.VideoDevice = "不在的摄像头";
    auto* dialog = new dlgProjectSettings(nullptr);
    dialog->SetProjectSetting(ps);
    dialog->SelectTab(dlgProjectSettings::tabSourceSetting);
    dialog->Show();
    EXPECT_EQ(dialog->tabSettings->GetSelection(), 2);
    EXPECT_EQ(dialog->tabSettings->GetPageText(1).utf8_string(), "幻灯片");
    EXPECT_FALSE(dialog->cmdApply->IsEnabled());
    auto* input = static_cast<sheetSourceSetting*>(dialog->GetSheet(2));
    EXPECT_EQ(input->rowVideo.list->GetString(0).utf8_string(), "(默认的视频设备)");
    EXPECT_EQ(input->rowVideo.list->GetStringSelection().utf8_string(), "不在的摄像头") << "restored by name, not the first";
    EXPECT_EQ(input->rowAudio.list->GetStringSelection().utf8_string(), "(默认的音频设备)");
    ASSERT_TRUE(SaveWindowScreenshot(dialog, Screenshot("RecorderSettingsInput.png")));

    static_cast<sheetCourseInfo*>(dialog->GetSheet(0))->txtCourseName->SetValue(wxString::FromUTF8("网络"));
    EXPECT_TRUE(dialog->cmdApply->IsEnabled());
    CBoxRecorder boxes(wxID_OK);
    EXPECT_FALSE(dialog->ApplySettings());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "对不起，请您选择幻灯片文件！");
    dialog->Hide();
    dialog->CallAfter([dialog] { Click(dialog, wxID_CANCEL); });
    dialog->ShowModal();
    EXPECT_FALSE(dialog->bResult);
    dialog->Destroy();
}

TEST_F(RecorderDialogs, TheProjectDialogOpensARecentProject)
{
    auto* dialog = new dlgProject(nullptr, m_temp.Path().string());
    dialog->UpdateRecentFilesUI({"/D/P/Lec1/Lec1.prj", "/D/C/V5/Template.prj"});
    EXPECT_EQ(dialog->lvRecentFiles->GetItemText(1, 1).utf8_string(), "/D/C");
    dialog->CallAfter([&] {
        EXPECT_EQ(dialog->tabProject->GetPageCount(), 3u);
        EXPECT_EQ(dialog->GetTitle().utf8_string(), "新建工程");
        dialog->tabProject->SetSelection(2);
        EXPECT_TRUE(SaveWindowScreenshot(dialog, Screenshot("RecorderProjectDlg.png")));
        dialog->lvRecentFiles->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, dialog->lvRecentFiles->GetId());
        activate.SetEventObject(dialog->lvRecentFiles);
        dialog->lvRecentFiles->GetEventHandler()->ProcessEvent(activate);
    });
    dialog->ShowInMode(CProjectDlgLogic::modeNew | CProjectDlgLogic::modeOpen);
    EXPECT_TRUE(dialog->bResult);
    EXPECT_EQ(dialog->rtResult, CProjectDlgLogic::rtOpenProject);
    EXPECT_EQ(dialog->sProjectPath, "/D/C/V5/Template.prj");

    dialog->CallAfter([&] {
        EXPECT_EQ(dialog->tabProject->GetPageCount(), 2u);
        EXPECT_EQ(dialog->GetTitle().utf8_string(), "打开工程");
        dialog->Close();
    });
    dialog->ShowInMode(CProjectDlgLogic::modeOpen);
    EXPECT_FALSE(dialog->bResult);
    EXPECT_EQ(dialog->sProjectPath, "");
    dialog->Destroy();
}

TEST_F(RecorderDialogs, ThePointerPickerShowsTheInstalledPointers)
{
    ASSERT_TRUE(FeruleLib::LoadFerules(fs::path(SUITE_PROGRAM_DIR) / "Cursors"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(100, 300), wxSize(400, 200));
    frame->Show();
    auto* images = new wxImageList(32, 32);
    auto* picker = new dlgChooseCursor(frame);
    picker->SetImageList(images);
    for (const CFerule& ferule : FeruleLib::GetFerules()) {
        EXPECT_TRUE(LoadFeruleCursor(ferule).IsOk()) << ferule.Caption;
        const wxBitmap picture = LoadFerulePicture(ferule);
        ASSERT_TRUE(picture.IsOk()) << ferule.Caption;
        picker->AddItem(ferule.Caption, images->Add(picture));
    }
    picker->CallAfter([picker] {
        EXPECT_TRUE(SaveWindowScreenshot(picker, Screenshot("RecorderPointerPicker.png")));
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        picker->GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_EQ(picker->ShowInPosition(frame, 150, 300), 0) << "Esc chooses nothing";
    EXPECT_EQ(CChooseCursorDlgLogic::PointerIndexAfter(0, 1), 1);
    const wxRect placed = picker->GetScreenRect();
    EXPECT_EQ(placed.x, 150);
    EXPECT_EQ(placed.GetBottom() + 1, 300);

    picker->CallAfter([picker] {
        wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, picker->lvCursors->GetId());
        activate.m_itemIndex = 2;
        picker->lvCursors->GetEventHandler()->ProcessEvent(activate);
    });
    EXPECT_EQ(picker->ShowInPosition(frame, 150, 300), 3);
    EXPECT_EQ(picker->GetChosenItem(), 3);
    picker->Destroy();
    frame->Destroy();
    delete images;
}
