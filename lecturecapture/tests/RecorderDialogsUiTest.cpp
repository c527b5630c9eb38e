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
#include "desktop/ChildProcess.h"
#include "foundation/TextFile.h"
#include "promptkit/tests/support/ScreenCapture.h"
#include "uikit/FrameOnScreen.h"
#include "uikit/WxLocale.h"

#include "../../htmlpane/tests/support/UiTestApp.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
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

// Folder for the pictures this suite saves; SaveWindowPicture builds the same path itself, and the
// settings test passes this one to SaveScreenArea.
const fs::path kShots = fs::path(SUITE_BINARY_DIR) / "screenshots";

// The window's own pixels, read from its X window after it painted (a copy of the screen goes
// stale under Xvfb after the first one a process takes).
bool SaveWindowPicture(wxWindow* window, const char* name)
{
    // The picture is always of the top-level window holding the given one, so passing a control
    // still photographs its whole dialog.
    wxWindow* top = wxGetTopLevelParent(window);
    // Refresh and Update force a repaint, and 300 ms of event pumping give it time to be drawn
    // before the pixels are read.
    top->Refresh();
    top->Update();
    PumpEvents(300ms);
    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / name;
    fs::create_directories(png.parent_path());
    GdkWindow* native = gtk_widget_get_window(top->GetHandle());
    // A window that is not realized has no GdkWindow yet, and nothing is written then.
    if (!native)
        return false;
    // Reads the window's own area from its origin, so the window manager's frame is not part of
    // the picture.
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native),
                                                   gdk_window_get_height(native));
    if (!pixels)
        return false;
    // No GError is asked for, so a failed save shows only as false; the pixbuf is released either
    // way.
    const bool saved = gdk_pixbuf_save(pixels, png.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixels);
    return saved;
}

// The functions the window asks the window manager for (_MOTIF_WM_HINTS, as xprop prints it: the
// flags, then the functions), -1 before the window has the property.
long AskedFunctions(wxWindow* window, const fs::path& scratch)
{
    // Returns -1 when there is no GdkWindow yet, when xprop fails, or when its output lacks " = "
    // or a comma after it, so callers can poll until the property is set.
    GdkWindow* native = gtk_widget_get_window(window->GetHandle());
    const fs::path printed = scratch / "motif-hints.txt";
    // xprop gets the window's X id and at most 10 s, and its output goes to a file of the same
    // name in the scratch folder on each call.
    if (!native ||
        !RunProgram({"xprop", "-id", std::to_string(GDK_WINDOW_XID(native)), "_MOTIF_WM_HINTS"}, 10s, nullptr, printed))
        return -1;
    const std::string text = File::ReadWholeFile(printed);
    // Both numbers are read as hex, after " = " and after the first comma behind it: "= 0x1, 0x4,
    // ..." gives flags 1 and the result 4, while "= 0x2, 0x0, ..." lacks the 1 flag and gives 1.
    const size_t values = text.find(" = ");
    const size_t comma = text.find(',', values);
    unsigned long flags = 0, functions = 0;
    if (values == std::string::npos || comma == std::string::npos ||
        std::sscanf(text.c_str() + values + 3, "%lx", &flags) != 1 ||
        std::sscanf(text.c_str() + comma + 1, "%lx", &functions) != 1)
        return -1;
    // Without the functions flag the window manager offers them all.
    return (flags & 1) ? static_cast<long>(functions) : 1;
}

// Records each message box with its button labels and where it was placed, and answers it.
class CBoxRecorder : public wxModalDialogHook {
public:
    // One answered box: its message and the labels on its yes and no buttons, as UTF-8.
    struct Box {
        std::string text;
        std::string yes;
        std::string no;
    };
    // Hooks in on construction and out on destruction, so it answers boxes only while in scope.
    explicit CBoxRecorder(int answer) : m_answer(answer) { Register(); }
    ~CBoxRecorder() override { Unregister(); }
    // Boxes in the order they were asked, one entry per message dialog.
    std::vector<Box> boxes;

protected:
    // Returning anything but wxID_NONE makes wxWidgets skip showing the dialog and return that
    // value from ShowModal, so message boxes are answered without a window; any other dialog, such
    // as the wizard, gets wxID_NONE and shows normally.
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        boxes.push_back(
            {box->GetMessage().utf8_string(), box->GetYesLabel().utf8_string(), box->GetNoLabel().utf8_string()});
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};

// Gives each test a temporary folder and a shown owner frame; gtest builds a new instance for
// every test.
class RecorderDialogs : public testing::Test {
protected:
    // Runs once, before the first test's SetUp.
    static void SetUpTestSuite()
    {
        Ui::LoadWxChineseCatalog();
        Testing::UseBuildProgramFolder();
    }

    // The main window the dialogs open over (a dialog without one is not drawn under Xvfb).
    void SetUp() override
    {
        m_owner = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("翠岭课堂"), wxPoint(0, 0), wxSize(900, 700));
        m_owner->Show();
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred to idle time; the short pump lets it happen
        // before the next test makes its own frame.
        m_owner->Destroy();
        PumpEvents(50ms);
    }

    Testing::CTempFolder m_temp;
    wxFrame* m_owner = nullptr;
};

}  // namespace

TEST_F(RecorderDialogs, MessageBoxCentresOverItsOwnerWithTheCallersCaptions)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(60, 40), wxSize(500, 360));
    frame->Show();
    // The screen positions compared below depend on the window manager having shown the frame at
    // this size.
    ASSERT_TRUE(PumpUntilShownOnScreen(frame, wxSize(500, 360)));
    // Shown for real: the box is laid out and placed only when it shows.
    wxRect placed;
    wxString yes;
    wxString no;
    // Queued now, the lambda runs inside MsgBoxEx's modal loop once the box exists, and finds it
    // as the modal dialog among the top-level windows.
    frame->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(window);
            if (box && box->IsModal()) {
                // Once the window manager has shown it where it was put.
                const wxRect owner = frame->GetScreenRect();
                // The wait's outcome is not checked here; placed keeps the last rect read, and the
                // checks after MsgBoxEx test it.
                PumpUntil(
                    [&] {
                        placed = box->GetScreenRect();
                        // With an owner whose screen rect starts at x 60 and is 500 wide, the
                        // centre is 310, so a box 300 wide passes with x from 158 to 162.
                        return std::abs(placed.x + placed.width / 2 - (owner.x + owner.width / 2)) <= 2 &&
                               std::abs(placed.y + placed.height / 2 - (owner.y + owner.height / 2)) <= 2;
                    },
                    std::chrono::seconds(10));
                // The caller's captions must end up on the buttons that carry the stock yes and no
                // ids.
                yes = wxWindow::FindWindowById(wxID_YES, box)->GetLabel();
                no = wxWindow::FindWindowById(wxID_NO, box)->GetLabel();
                EXPECT_TRUE(SaveWindowPicture(box, "RecorderMessageBox.png"));
                box->EndModal(wxID_YES);
            }
        }
    });
    EXPECT_EQ(MsgBoxEx(frame, "录制已暂停，请您选择下面的操作", vbYesNo, kRecorderTitle, {"继续录制", "停止录制"}),
              vbYes);
    EXPECT_EQ(yes.utf8_string(), "继续录制");
    EXPECT_EQ(no.utf8_string(), "停止录制");
    const wxRect owner = frame->GetScreenRect();
    EXPECT_LE(std::abs(placed.x + placed.width / 2 - (owner.x + owner.width / 2)), 2) << placed.x << " " << owner.x;
    EXPECT_LE(std::abs(placed.y + placed.height / 2 - (owner.y + owner.height / 2)), 2) << placed.y << " " << owner.y;
    {
        // Each block's hook answers without showing the box and is gone before the next block
        // makes its own.
        CBoxRecorder recorder(wxID_YES);
        MsgBoxEx(frame, "问题", vbYesNo, kRecorderTitle, {"继续录制", "停止录制"});
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].yes, "继续录制");
    }
    {
        CBoxRecorder recorder(wxID_NO);
        // The vbQuestion flag leaves the mapping alone: wxID_NO comes back as vbNo.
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
    // A project folder that already exists under the name typed below.
    m_temp.Write("Projects/旧课/旧课.prj", "[Project]\r\nName=旧课\r\n");
    // Answers OK to every message box for the whole test; the wizard itself is not a message
    // dialog, so it shows.
    CBoxRecorder boxes(wxID_OK);
    auto* wizard = new dlgCreateProjectWizard(m_owner);
    CProjectSetting fresh;
    fresh.ProjectFolder = (m_temp / "Projects").string() + "/";
    wizard->SetProjectSetting(fresh);
    // Driven while it runs modally, as the main window shows it.
    wizard->CallAfter([&] {
        auto* path = static_cast<sheetProjectPath*>(wizard->GetSheet(0));
        // Next stays disabled until a project name has been typed.
        EXPECT_FALSE(wizard->cmdNext->IsEnabled());
        // The name grows in two steps, as keystrokes would grow it; the folder field follows the
        // name each time.
        for (const char* typed : {"旧", "旧课"})
            path->txtProjectName->SetValue(wxString::FromUTF8(typed));
        EXPECT_EQ(path->txtProjectFolder->GetValue().utf8_string(), (m_temp / "Projects/旧课").string());
        EXPECT_TRUE(wizard->cmdNext->IsEnabled());
        EXPECT_FALSE(wizard->cmdFinish->IsEnabled());
        EXPECT_TRUE(boxes.boxes.empty()) << "typing asks nothing";
        EXPECT_TRUE(SaveWindowPicture(wizard, "RecorderWizard.png"));

        // Only now, on Next, is the existing folder noticed; after the hook's OK the folder is
        // gone and the wizard is on step 1.
        Click(wizard, wxID_FORWARD);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "目录 " + (m_temp / "Projects/旧课").string() + " 已经存在，要清空该目录吗？");
        EXPECT_FALSE(fs::exists(m_temp / "Projects/旧课"));
        EXPECT_EQ(wizard->Logic().GetStep(), 1);

        auto* course = static_cast<sheetCourseInfo*>(wizard->GetSheet(1));
        course->txtCourseName->SetValue(wxString::FromUTF8("计算机网络"));
        course->txtTeacherName->SetValue(wxString::FromUTF8("王老师"));
        Click(wizard, wxID_FORWARD);
        // The deck made above becomes the slide file on the third sheet, and that is what enables
        // Finish.
        static_cast<sheetPPTPath*>(wizard->GetSheet(2))->txtPPTFile->SetValue(wxString::FromUTF8(deck));
        EXPECT_TRUE(wizard->cmdFinish->IsEnabled());
        Click(wizard, wxID_FORWARD);
        EXPECT_TRUE(SaveWindowPicture(wizard, "RecorderWizardInput.png"));
        // wxID_OK ends the modal loop, so ShowModal below returns it.
        Click(wizard, wxID_OK);
    });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    EXPECT_TRUE(wizard->bResult);
    // Still just the box from the first Next: the later steps asked nothing.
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
    // A device name that is not among the devices present.
    ps.VideoDevice = "不在的摄像头";
    auto* dialog = new dlgProjectSettings(m_owner);
    dialog->SetProjectSetting(ps);
    // Chosen before showing; the check inside the modal loop finds page 2 selected.
    dialog->SelectTab(dlgProjectSettings::tabSourceSetting);
    CBoxRecorder boxes(wxID_OK);
    dialog->CallAfter([&] {
        EXPECT_EQ(dialog->tabSettings->GetSelection(), 2);
        EXPECT_EQ(dialog->tabSettings->GetPageText(1).utf8_string(), "幻灯片");
        // Apply starts disabled, as nothing has changed yet.
        EXPECT_FALSE(dialog->cmdApply->IsEnabled());
        auto* input = static_cast<sheetSourceSetting*>(dialog->GetSheet(2));
        EXPECT_EQ(input->rowVideo.list->GetString(0).utf8_string(), "(默认的视频设备)");
        EXPECT_EQ(input->rowVideo.list->GetStringSelection().utf8_string(), "不在的摄像头")
            << "restored by name, not the first";
        EXPECT_EQ(input->rowAudio.list->GetStringSelection().utf8_string(), "(默认的音频设备)");
        EXPECT_TRUE(SaveWindowPicture(dialog, "RecorderSettingsInput.png"));
        // No close box: 确定 and 取消 (and Esc) end the dialog. It asks the window manager to let it
        // be moved, and not closed (MWM's functions: all 1, close 0x20, move 4).
        long functions = -1;
        // Polls for up to 20 s until xprop finds the property; functions keeps the last value
        // read.
        EXPECT_TRUE(PumpUntil([&] { return (functions = AskedFunctions(dialog, m_temp.Path())) >= 0; }, 20s));
        // Mask 0x21 needs both the all bit and the close bit clear, so the 1 returned for a window
        // without the functions flag fails; 4 alone passes both checks, and 0x24 fails this one.
        EXPECT_EQ(functions & 0x21, 0) << functions;
        EXPECT_EQ(functions & 4, 4) << functions;
        // Unlike SaveWindowPicture, this takes the dialog's screen area together with the window
        // manager's frame.
        EXPECT_TRUE(SaveScreenArea(Ui::FrameOnScreen(*dialog), kShots / "RecorderSettingsFrame.png"));

        // Changing a field is what enables Apply.
        static_cast<sheetCourseInfo*>(dialog->GetSheet(0))->txtCourseName->SetValue(wxString::FromUTF8("网络"));
        EXPECT_TRUE(dialog->cmdApply->IsEnabled());
        // The project has no slide file, so the apply step of OK fails.
        Click(dialog, wxID_OK);
        EXPECT_TRUE(dialog->IsModal()) << "Apply failed: the dialog stays";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "对不起，请您选择幻灯片文件！");
        EXPECT_EQ(dialog->tabSettings->GetSelection(), dlgProjectSettings::tabPPTPath) << "the page that failed shows";
        dialog->SelectTab(dlgProjectSettings::tabCourseInfo);
        EXPECT_TRUE(SaveWindowPicture(dialog, "RecorderSettingsCourse.png"));
        Click(dialog, wxID_CANCEL);
    });
    dialog->ShowModal();
    EXPECT_FALSE(dialog->bResult);

    // A window manager that keeps its close button all the same (openbox does on every framed
    // window): closing there is 取消.
    dialog->bResult = true;
    // gtk_window_close sends the same delete request that a window manager's close button sends.
    dialog->CallAfter([dialog] { gtk_window_close(GTK_WINDOW(dialog->GetHandle())); });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(dialog->bResult);
    dialog->Destroy();
}

TEST_F(RecorderDialogs, TheProjectDialogOpensARecentProject)
{
    auto* dialog = new dlgProject(m_owner, m_temp.Path().string());
    dialog->UpdateRecentFilesUI({"/D/P/Lec1/Lec1.prj", "/D/C/V5/Template.prj"});
    // Column 1 shows the folder above the project's own folder: /D/C/V5/Template.prj gives /D/C.
    EXPECT_EQ(dialog->lvRecentFiles->GetItemText(1, 1).utf8_string(), "/D/C");
    dialog->CallAfter([&] {
        EXPECT_EQ(dialog->tabProject->GetPageCount(), 3u);
        EXPECT_EQ(dialog->GetTitle().utf8_string(), "新建工程");
        // The recent-files page is shown only for the picture.
        dialog->tabProject->SetSelection(2);
        EXPECT_TRUE(SaveWindowPicture(dialog, "RecorderProjectDlg.png"));
        // The row is selected first, then the activation goes straight to the list's handler, as a
        // double click would send it.
        dialog->lvRecentFiles->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, dialog->lvRecentFiles->GetId());
        activate.SetEventObject(dialog->lvRecentFiles);
        dialog->lvRecentFiles->GetEventHandler()->ProcessEvent(activate);
    });
    dialog->ShowInMode(CProjectDlgLogic::modeNew | CProjectDlgLogic::modeOpen);
    EXPECT_TRUE(dialog->bResult);
    EXPECT_EQ(dialog->rtResult, CProjectDlgLogic::rtOpenProject);
    EXPECT_EQ(dialog->sProjectPath, "/D/C/V5/Template.prj");

    // The same dialog is shown again in open mode only, with one page fewer.
    dialog->CallAfter([&] {
        EXPECT_EQ(dialog->tabProject->GetPageCount(), 2u);
        EXPECT_EQ(dialog->GetTitle().utf8_string(), "打开工程");
        // Escape goes to the file picker inside the dialog; it ends this showing without a result
        // and clears the path from the first showing.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        dialog->fileProject->GetEventHandler()->ProcessEvent(escape);
    });
    dialog->ShowInMode(CProjectDlgLogic::modeOpen);
    EXPECT_FALSE(dialog->bResult);
    EXPECT_EQ(dialog->sProjectPath, "");
    dialog->Destroy();
}

TEST_F(RecorderDialogs, ThePointerPickerShowsTheInstalledPointers)
{
    // Loads the cursors under the program folder's Cursors; the loop below adds one item for each
    // loaded cursor.
    ASSERT_TRUE(FeruleLib::LoadFerules(fs::path(SUITE_PROGRAM_DIR) / "Cursors"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(100, 300), wxSize(400, 200));
    frame->Show();
    ASSERT_TRUE(PumpUntilShownOnScreen(frame, wxSize(400, 200)));
    // Owned by the test and deleted only after the picker is destroyed.
    auto* images = new wxImageList(32, 32);
    auto* picker = new dlgChooseCursor(frame);
    picker->SetImageList(images);
    for (const CFerule& ferule : FeruleLib::GetFerules()) {
        EXPECT_TRUE(LoadFeruleCursor(ferule).IsOk()) << ferule.Caption;
        const wxBitmap picture = LoadFerulePicture(ferule);
        ASSERT_TRUE(picture.IsOk()) << ferule.Caption;
        // Each picture's index in the image list is what AddItem gets.
        picker->AddItem(ferule.Caption, images->Add(picture));
    }
    // Its left edge and bottom where asked, once the window manager has shown it; and back there
    // when the window manager moves it to the screen's corner, as it now and then does.
    wxRect placed;
    std::vector<wxPoint> moves;
    // Every position the picker reaches is recorded; Skip keeps wxWidgets' own handling of the
    // move.
    picker->Bind(wxEVT_MOVE, [picker, &moves](wxMoveEvent& event) {
        moves.push_back(picker->GetPosition());
        event.Skip();
    });
    picker->CallAfter([picker, &placed, &moves] {
        const auto inPlace = [&] {
            placed = picker->GetScreenRect();
            // GetBottom is y + height - 1, so the picker's last row must be 299, just above y 300:
            // a picker 180 high must sit at y 120.
            return placed.x == 150 && placed.GetBottom() + 1 == 300;
        };
        EXPECT_TRUE(PumpUntil(inPlace, std::chrono::seconds(10)));
        moves.clear();
        // Moves the picker to the corner behind its back; the wait then needs a recorded move to
        // 0,0 and a return to the asked place.
        gtk_window_move(GTK_WINDOW(picker->GetHandle()), 0, 0);
        const auto wasInCorner = [&] { return std::find(moves.begin(), moves.end(), wxPoint(0, 0)) != moves.end(); };
        EXPECT_TRUE(PumpUntil([&] { return wasInCorner() && inPlace(); }, std::chrono::seconds(10)))
            << "moved to the corner: " << wasInCorner();
        EXPECT_TRUE(SaveWindowPicture(picker, "RecorderPointerPicker.png"));
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        picker->GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_EQ(picker->ShowInPosition(frame, 150, 300), 0) << "Esc chooses nothing";
    EXPECT_EQ(CChooseCursorDlgLogic::PointerIndexAfter(0, 1), 1);
    EXPECT_EQ(placed.x, 150);
    EXPECT_EQ(placed.GetBottom() + 1, 300);

    // A click outside takes the activation from the picker: it closes without a choice.
    picker->CallAfter([picker] {
        // Gaining and then losing activation is what a click elsewhere does to the picker.
        wxActivateEvent gained(wxEVT_ACTIVATE, true);
        picker->GetEventHandler()->ProcessEvent(gained);
        wxActivateEvent lost(wxEVT_ACTIVATE, false);
        picker->GetEventHandler()->ProcessEvent(lost);
    });
    EXPECT_EQ(picker->ShowInPosition(frame, 150, 300), 0);

    // On a loaded display the window manager may still be moving the activation from the last
    // showing, which closes the picker as a click outside does: it is shown again then.
    int chosen = 0;
    // At most three showings, stopping at the first non-zero choice.
    for (int showing = 0; showing < 3 && chosen == 0; ++showing) {
        picker->CallAfter([picker] {
            wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, picker->lvCursors->GetId());
            // Item index 2 is the third item; the choice counts from 1, so it comes back as 3.
            activate.m_itemIndex = 2;
            picker->lvCursors->GetEventHandler()->ProcessEvent(activate);
        });
        chosen = picker->ShowInPosition(frame, 150, 300);
    }
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(picker->GetChosenItem(), 3);
    // The picker goes before its owner frame, and the image list only after both.
    picker->Destroy();
    frame->Destroy();
    delete images;
}
