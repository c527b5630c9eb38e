#pragma once
// A teacher's steps in CourseStudio's main frame, for the window tests of the right pane and for a
// walk through a whole week: which section the tree selects and which the right pane shows, a
// section selected as a click does, sections added and given a file through the wizard, 下载 of a
// file section through its save dialog, outside editing (with CStandInEditor) and 刷新显示, and the
// structure edits (delete, move, add, export and import, drop) run as the menus run them. Each step
// fails the running test with what went wrong (ADD_FAILURE) and answers what it saw.

#include "coursestore/ViewKind.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CMainFrame;
class CStandInEditor;
class wxDialog;

namespace Tamrovel::Test {
class CDialogHook;
}

namespace StudioSteps {

// For a dialog hook: a job's status box runs as it comes; any other dialog no step drives fails
// the test and is cancelled.
int Unexpected(wxDialog* dialog);
// The texts of the message boxes the hook answered.
std::vector<std::string> Texts(const Tamrovel::Test::CDialogHook& hook);
// For a dialog hook: the folder dialog (CSelectFolderDlg, of export and import) answered with the
// folder; any other dialog as Unexpected.
int ChooseFolder(wxDialog* dialog, const std::filesystem::path& folder);

// The Book Id of the section the tree selects, and of the one the right pane shows (-1 for none
// or a fixed item).
int TreeSection(CMainFrame& frame);
int PaneSection(CMainFrame& frame);
// Whether the right pane shows the view of the kind now.
bool PaneShows(CMainFrame& frame, ViewKind kind);
// The Id of the section of the open course with the title (-1 when none has it).
int IdOf(CMainFrame& frame, const std::string& title);

// Selects the section as a click in the tree does, the levels above it opened first; false when
// it is not there or the selection did not take.
bool SelectSection(CMainFrame& frame, int id);
// The text of the page the content view shows, once it holds wanted (or after the limit); empty
// when the pane is not the content view.
std::string ContentText(CMainFrame& frame, const std::string& wanted = {},
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

// 添加子栏目 under the section with the titles typed into the title dialog; the messages shown.
std::vector<std::string> AddChildSections(CMainFrame& frame, int parentId, const std::vector<std::string>& titles);
// 创建栏目文件 of the section: 外部文件 with the file (an Office file kept as it is); the messages
// shown.
std::vector<std::string> GiveFileContent(CMainFrame& frame, int id, const std::filesystem::path& file);
// 创建栏目文件 of the section: 视频录制, the recorder it starts driven meanwhile by whoever runs it
// (AfternoonPrograms.sh record); the messages shown.
std::vector<std::string> RecordVideoContent(CMainFrame& frame, int id);

// The programs besides CourseStudio, driven by AfternoonPrograms.sh with the arguments while action
// runs (the action starting the program the script drives, or nothing); true when the script ended
// with 0. Its output (kept in the folder) is written to the test's.
bool RunProgramsBeside(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                       const std::function<void()>& action);
// Ten seconds of test pictures and sound in the folder, standing in for the recorder's camera and
// microphone; empty when GStreamer made none.
std::filesystem::path MakeCameraClip(const std::filesystem::path& folder);
// The course's project file names the compose target, as the composer's target page then offers.
void OfferComposeTarget(const std::filesystem::path& project, const std::filesystem::path& target);

// What the save dialog of 下载 offered, and whether it was photographed.
struct CSaveDialogSeen {
    bool shown = false;
    std::string title;
    std::filesystem::path folder;
    std::string name;
    bool photographed = false;
};
// 下载(D) in the file view the pane shows: the save dialog (photographed into shot when given) is
// answered with target, and the copy made.
CSaveDialogSeen SaveCopyOfShownFile(CMainFrame& frame, const std::filesystem::path& target,
                                    const std::filesystem::path& shot = {});

// 编辑栏目文件 of the selected section, the stand-in editor writing content over its file, then
// 刷新显示 in the prompt the pane shows meanwhile; false when a step did not happen.
bool EditOutsideAndRefresh(CMainFrame& frame, CStandInEditor& editor, const std::string& content);

// 删除栏目 of the section (selected first), the confirm-delete list and the question answered OK;
// the messages shown.
std::vector<std::string> DeleteSection(CMainFrame& frame, int id);
// 栏目上移 of the section (selected first).
void MoveSectionUp(CMainFrame& frame, int id);
// 添加栏目 beside the section (selected first), the new section named title in place.
void AddSectionBeside(CMainFrame& frame, int id, const std::string& title);
// 导出 of the section into the folder (not there yet), and 导入 of such a folder into a section;
// the messages shown (the import's question answered 是).
std::vector<std::string> ExportSection(CMainFrame& frame, int id, const std::filesystem::path& folder);
std::vector<std::string> ImportIntoSection(CMainFrame& frame, int id, const std::filesystem::path& folder);
// The section dragged onto the target as the mouse drops it, questions answered OK; false when
// the drop was refused.
bool DropSection(CMainFrame& frame, int draggedId, int targetId);

}  // namespace StudioSteps
