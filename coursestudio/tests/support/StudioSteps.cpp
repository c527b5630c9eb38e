/*
 * Drives CourseStudio's main frame as a teacher would. Each step first selects the section through
 * the tree's logic and sets up a CDialogHook before running the command, since the command's
 * dialogs appear while it runs. The hook drives the dialogs the step expects through CallAfter and
 * hands any other dialog to Unexpected. The step then pumps events for a while and returns the
 * texts of the message boxes the hook answered.
 */
#include "StudioSteps.h"

#include "StandInEditor.h"

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseSession.h"
#include "coursestore/NodeFileParam.h"
#include "coursestudio/CreateNodeFileWizardLogic.h"
#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/ConfirmDeleteDlg.h"
#include "coursestudio/windows/CreateNodeFileWizard.h"
#include "coursestudio/windows/HostedView.h"
#include "coursestudio/windows/MainFrame.h"
#include "coursestudio/windows/NodeTitleDlg.h"
#include "coursestudio/windows/PromptView.h"
#include "coursestudio/windows/SelectCreateTypePropertyPage.h"
#include "coursestudio/windows/ShowContentView.h"
#include "coursestudio/windows/ToolBtnView.h"
#include "desktop/ChildProcess.h"
#include "foundation/IniFile.h"
#include "foundation/TextFile.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/QueryYesNoAllDlg.h"
#include "promptkit/SelectFolderDlg.h"
#include "promptkit/ThreadStatusDlg.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include <iostream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Tamrovel::Test::CDialogHook;
using Tamrovel::Test::Click;
using Tamrovel::Test::PumpEvents;
using Tamrovel::Test::PumpUntil;

namespace StudioSteps {

int Unexpected(wxDialog* dialog)
{
    // A job's status box, found by its cancel button, is left to show and run on its own; any
    // other dialog fails the test and is cancelled, so its modal loop ends.
    if (dialog->FindWindow(Tamrovel::Dialog::MFC::CThreadStatusDlg::IDC_BUTTON_CANCEL))
        return wxID_NONE;
    ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
    return wxID_CANCEL;
}

std::vector<std::string> Texts(const CDialogHook& hook)
{
    std::vector<std::string> texts;
    for (const CDialogHook::Message& message : hook.messages)
        texts.push_back(message.text);
    return texts;
}

namespace {

CBookTreeView& Tree(CMainFrame& frame)
{
    return *frame.GetBookTreeView();
}

// The tree's item of the section, the levels above it loaded.
int ItemOf(CMainFrame& frame, int id)
{
    CBookTreeLogic& logic = Tree(frame).GetLogic();
    // The teacher row is the tree's root item and is taken as it is. Any other id goes through
    // RevealItemById, which loads the levels above it and may give NoItem.
    return id == CBookDatabase::TeacherRowId ? logic.GetRootItem() : logic.RevealItemById(id);
}

// A command of the tree's own menus, as the menu sends it.
void TreeCommand(CMainFrame& frame, int command)
{
    // The event goes to the tree's own handler, as a menu of the tree sends it, rather than
    // through frame.RunCommand. The pause lets the dialogs and updates it starts run.
    wxCommandEvent event(wxEVT_MENU, command);
    Tree(frame).GetEventHandler()->ProcessEvent(event);
    PumpEvents(200ms);
}

bool Selected(CMainFrame& frame, int id)
{
    if (SelectSection(frame, id))
        return true;
    ADD_FAILURE() << "section " << id << " could not be selected";
    return false;
}

// A frame command that asks for section titles, the text typed into the title dialog; the
// messages shown.
std::vector<std::string> TypeTitles(CMainFrame& frame, int command, const std::string& typed)
{
    // Only the title dialog is expected. Returning wxID_NONE lets it show, and CallAfter fills it
    // and clicks OK once its loop runs.
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        if (!dynamic_cast<CNodeTitleDlg*>(dialog))
            return Unexpected(dialog);
        dialog->CallAfter([dialog, typed] {
            static_cast<wxTextCtrl*>(dialog->FindWindow(CNodeTitleDlg::IDC_TITLE))->SetValue(wxString::FromUTF8(typed));
            Click(dialog, wxID_OK);
        });
        return int(wxID_NONE);
    });
    frame.RunCommand(command);
    PumpEvents(300ms);
    return Texts(hook);
}

}  // namespace

int ChooseFolder(wxDialog* dialog, const fs::path& folder)
{
    if (!dynamic_cast<Tamrovel::Dialog::MFC::CSelectFolderDlg*>(dialog))
        return Unexpected(dialog);
    dialog->CallAfter([dialog, folder] {
        // ChangeValue puts the path in without sending a text event; OK is then clicked from
        // inside the dialog's own loop.
        static_cast<wxTextCtrl*>(dialog->FindWindow(Tamrovel::Dialog::MFC::CSelectFolderDlg::IDC_PATH))
            ->ChangeValue(wxString::FromUTF8(folder.string()));
        Click(dialog, wxID_OK);
    });
    return int(wxID_NONE);
}

int TreeSection(CMainFrame& frame)
{
    const CNodeFile* node = Tree(frame).GetSelectedNode();
    return node ? node->GetId() : -1;
}

int PaneSection(CMainFrame& frame)
{
    const CBookShowView* view = frame.GetCurrentView();
    return view && view->m_pNode ? view->m_pNode->GetId() : -1;
}

bool PaneShows(CMainFrame& frame, ViewKind kind)
{
    // The null check keeps a frame with no current view from matching a kind whose splitter slot
    // is also empty.
    return frame.GetCurrentView() && frame.GetCurrentView() == frame.Splitter().GetView(frame.GetViewIndex(kind));
}

int IdOf(CMainFrame& frame, const std::string& title)
{
    CCourseSession* course = frame.App().GetCourse();
    // With no course open there is no database to ask, so the answer is -1.
    return course ? course->GetDatabase().GetNodeByTitle(title).Id : -1;
}

bool SelectSection(CMainFrame& frame, int id)
{
    const int item = ItemOf(frame, id);
    if (item == CBookTreeLogic::NoItem)
        return false;
    Tree(frame).SelectItem(Tree(frame).GetTreeItem(item));
    // The pane follows the selection later, so the step waits up to ten seconds until both the
    // tree and the pane report the id.
    return PumpUntil([&] { return TreeSection(frame) == id && PaneSection(frame) == id; }, 10s);
}

std::string ContentText(CMainFrame& frame, const std::string& wanted, std::chrono::milliseconds limit)
{
    std::string text;
    PumpUntil(
        [&] {
            // The text is cleared on each try, so reads of a page still loading do not pile up. If
            // wanted never appears, the last text read is returned. An empty wanted is found at
            // once, so the first read of a content view ends the wait.
            text.clear();
            auto* view = dynamic_cast<CHostedView<CShowContentView>*>(frame.GetCurrentView());
            if (view)
                view->Inner().GetBrowser().GetBrowserBodyInnerText(text);
            return view && text.find(wanted) != std::string::npos;
        },
        limit);
    return text;
}

std::vector<std::string> AddChildSections(CMainFrame& frame, int parentId, const std::vector<std::string>& titles)
{
    if (!Selected(frame, parentId))
        return {};
    std::string typed;
    for (const std::string& title : titles)
        typed += (typed.empty() ? "" : "，") + title;
    return TypeTitles(frame, CBookTreeView::ID_ADD_CHILD_NODES, typed);
}

namespace {

// 创建栏目文件 of the section: the wizard takes the kind on its first page, its second page filled
// by fill; the messages shown.
std::vector<std::string> RunCreateWizard(CMainFrame& frame, int id, int createType,
                                         const std::function<void(CCreateNodeFileWizard&)>& fill)
{
    if (!Selected(frame, id))
        return {};
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        // An Office file is kept as it is, not turned into a page.
        if (dynamic_cast<Tamrovel::Dialog::MFC::CQueryYesNoAllDlg*>(dialog))
            return int(wxID_CANCEL);
        auto* wizard = dynamic_cast<CCreateNodeFileWizard*>(dialog);
        if (!wizard)
            return Unexpected(dialog);
        // Once the wizard runs, the kind is checked on its first page, Next shows the second page
        // for fill, and Finish follows. A wizard still shown after Finish fails the test and is
        // ended with Cancel, so the command returns.
        wizard->CallAfter([wizard, createType, &fill] {
            wizard->TypePage().CheckType(createType);
            Click(wizard, Tamrovel::Dialog::MFC::ID_WIZNEXT);
            if (fill)
                fill(*wizard);
            Click(wizard, Tamrovel::Dialog::MFC::ID_WIZFINISH);
            if (wizard->IsShown()) {
                ADD_FAILURE() << "the wizard did not finish";
                wizard->EndModal(wxID_CANCEL);
            }
        });
        return int(wxID_NONE);
    });
    frame.RunCommand(CBookTreeView::ID_CREATE_NODE_FILE);
    PumpEvents(200ms);
    return Texts(hook);
}

}  // namespace

std::vector<std::string> GiveFileContent(CMainFrame& frame, int id, const fs::path& file)
{
    return RunCreateWizard(frame, id, CreateOutsideFile, [file](CCreateNodeFileWizard& wizard) {
        auto* edit = dynamic_cast<wxTextCtrl*>(wizard.FindWindow(CCreateNodeFileWizardLogic::IDC_FILE_EDIT));
        if (edit)
            edit->SetValue(wxString::FromUTF8(file.string()));
    });
}

std::vector<std::string> RecordVideoContent(CMainFrame& frame, int id)
{
    // No page is filled here; the recorder the wizard starts is driven from outside, by the script
    // of RunProgramsBeside.
    return RunCreateWizard(frame, id, CreateVideo, nullptr);
}

bool RunProgramsBeside(const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::function<void()>& action)
{
    std::vector<std::string> argv = {
        "bash", (fs::path(SUITE_SOURCE_DIR) / "coursestudio" / "tests" / "AfternoonPrograms.sh").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const fs::path log = folder / ("programs-" + arguments.front() + ".log");
    Tamrovel::CChildProcess script;
    if (!script.Start(argv, log))
        return false;
    if (action)
        action();
    int code = -1;
    // Waits up to five minutes, pumping events on each turn so CourseStudio's windows keep
    // answering while the script drives them. The log is printed whether or not the script ended.
    const bool ended = script.Wait(std::chrono::minutes(5), code, [] { PumpEvents(1ms); });
    std::cout << Tamrovel::File::ReadWholeFile(log);
    return ended && code == 0;
}

fs::path MakeCameraClip(const fs::path& folder)
{
    const fs::path clip = folder / "clip.ogg";
    // A pipeline reads best as the command line it is.
    // clang-format off
    Tamrovel::RunProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=200", "!",
                          "video/x-raw,width=320,height=240,framerate=20/1", "!", "theoraenc", "!", "oggmux",
                          "name=m", "!", "filesink", "location=" + clip.string(), "audiotestsrc",
                          "num-buffers=450", "!", "audioconvert", "!", "vorbisenc", "!", "m."},
                         60s);
    // clang-format on
    return fs::exists(clip) ? clip : fs::path();
}

void OfferComposeTarget(const fs::path& project, const fs::path& target)
{
    Tamrovel::CIniFile(project).WriteIniValue("Compile", "LastDir", target.string());
}

CSaveDialogSeen SaveCopyOfShownFile(CMainFrame& frame, const fs::path& target, const fs::path& shot)
{
    CSaveDialogSeen seen;
    // Only a file view hosted in the pane has the 下载 button; any other pane fails the step and
    // returns a record with shown false.
    auto* view = dynamic_cast<CHostedView<CToolBtnView>*>(frame.GetCurrentView());
    if (!view) {
        ADD_FAILURE() << "the pane shows no file view";
        return seen;
    }
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        if (!chooser)
            return Unexpected(dialog);
        // GTK's file dialog passes the hook twice (its own ShowModal and wxDialog's).
        if (seen.shown)
            return int(wxID_NONE);
        seen.shown = true;
        // The dialog is read, and photographed into shot, before the target is chosen, so seen
        // records what it offered and not what the step typed.
        chooser->CallAfter([chooser, &seen, target, shot] {
            const Tamrovel::Test::FileDialogOffer offer = Tamrovel::Test::ReadFileDialog(chooser, shot);
            seen.title = offer.title;
            seen.folder = offer.folder;
            seen.name = offer.name;
            seen.photographed = offer.photographed;
            EXPECT_TRUE(Tamrovel::Test::ChooseInFileDialog(chooser, target)) << "the dialog did not take " << target;
        });
        return int(wxID_NONE);
    });
    // The click opens the save dialog; no message box may follow the copy.
    Click(&view->Inner(), CToolBtnView::IDC_VIEW);
    PumpEvents(300ms);
    EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    return seen;
}

bool EditOutsideAndRefresh(CMainFrame& frame, CStandInEditor& editor, const std::string& content)
{
    const CNodeFile* node = Tree(frame).GetSelectedNode();
    if (!node) {
        ADD_FAILURE() << "no section is selected";
        return false;
    }
    // The path is taken before editing, so the wait can compare the editor's note with it.
    const fs::path file = node->GetContentPath();
    editor.SetNextContent(content);
    {
        // This hook lives only through the command; the refresh gets its own hook below.
        CDialogHook hook(wxID_OK, Unexpected);
        frame.RunCommand(CBookTreeView::ID_EDIT_NODE_FILE);
        EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    }
    if (!PaneShows(frame, ViewPrompt)) {
        ADD_FAILURE() << "编辑 shows no prompt";
        return false;
    }
    // The prompt must be showing while the editor works, and the note must name this section's
    // file within twenty seconds before 刷新显示 is pressed.
    if (!editor.WaitForEdit(file, 20s)) {
        ADD_FAILURE() << "the stand-in editor did not write " << file;
        return false;
    }
    CDialogHook hook(wxID_OK, Unexpected);
    Click(frame.GetCurrentView(), CPromptView::IDC_REFRESH);
    PumpEvents(300ms);
    EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
    return true;
}

std::vector<std::string> DeleteSection(CMainFrame& frame, int id)
{
    if (!Selected(frame, id))
        return {};
    CDialogHook hook(wxID_OK, [](wxDialog* dialog) {
        // The confirm-delete list is answered OK, and message boxes are answered OK by the hook;
        // any other dialog is unexpected.
        return dynamic_cast<CConfirmDeleteDlg*>(dialog) ? int(wxID_OK) : Unexpected(dialog);
    });
    frame.RunCommand(CBookTreeView::ID_DELETE_NODE);
    PumpEvents(300ms);
    return Texts(hook);
}

void MoveSectionUp(CMainFrame& frame, int id)
{
    if (!Selected(frame, id))
        return;
    CDialogHook hook(wxID_OK, Unexpected);
    frame.RunCommand(CBookTreeView::ID_MOVE_UP);
    PumpEvents(300ms);
    EXPECT_TRUE(hook.messages.empty()) << testing::PrintToString(Texts(hook));
}

void AddSectionBeside(CMainFrame& frame, int id, const std::string& title)
{
    if (!Selected(frame, id))
        return;
    // The new title goes into the same title dialog that 添加子栏目 uses, and no message is expected.
    const std::vector<std::string> messages = TypeTitles(frame, CBookTreeView::ID_ADD_NODES, title);
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
}

std::vector<std::string> ExportSection(CMainFrame& frame, int id, const fs::path& folder)
{
    if (!Selected(frame, id))
        return {};
    CDialogHook hook(wxID_OK, [&](wxDialog* dialog) { return ChooseFolder(dialog, folder); });
    TreeCommand(frame, CBookTreeView::ID_MENU_EXPORT);
    return Texts(hook);
}

std::vector<std::string> ImportIntoSection(CMainFrame& frame, int id, const fs::path& folder)
{
    if (!Selected(frame, id))
        return {};
    // Message boxes are answered 是 here, which is what the import's question needs.
    CDialogHook hook(wxID_YES, [&](wxDialog* dialog) { return ChooseFolder(dialog, folder); });
    TreeCommand(frame, CBookTreeView::ID_MENU_IMPORT);
    return Texts(hook);
}

bool DropSection(CMainFrame& frame, int draggedId, int targetId)
{
    // Both sections are revealed first, so the drag and the target are loaded items; any question
    // the drop asks is answered OK.
    const int dragged = ItemOf(frame, draggedId);
    const int target = ItemOf(frame, targetId);
    CDialogHook hook(wxID_OK, Unexpected);
    const bool dropped = Tree(frame).DropItem(dragged, target);
    PumpEvents(300ms);
    return dropped;
}

}  // namespace StudioSteps
