#pragma once
// What the tree's window tests share: a frame holding the course tree, a stand-in for the main
// frame, and the user's clicks, keys and commands. The test includes the window-test kit
// (DialogDriver, UiTestApp) itself.

#include "coursestudio/windows/BookTreeView.h"
#include "coursestudio/windows/StudioPictures.h"
#include "htmlpane/tests/support/UiTestApp.h"
#include "promptkit/tests/support/DialogDriver.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <filesystem>
#include <string>
#include <vector>

namespace TreeWindowTest {

using namespace Tamrovel::Test;

inline const std::filesystem::path kScreenshots = std::filesystem::path(SUITE_BINARY_DIR) / "screenshots";

// The main frame as the tree sees it: the right views asked for are kept.
class CFakeHost : public ITreeViewHost {
public:
    struct View {
        ViewKind kind;
        int id;
    };
    // The frame asks the view shown now before it shows another.
    bool ShowRightView(ViewKind kind, CNodeFile* node, PromptKind) override
    {
        if (!canLeave)
            return false;
        views.push_back({kind, node ? node->GetId() : -1});
        return true;
    }
    bool CanLeaveRightView() override { return canLeave; }
    void MarkCourseChanged() override { ++changes; }
    MediaSupport Media() const override { return media; }

    std::vector<View> views;
    bool canLeave = true;
    int changes = 0;
    // What the program finds when asked: neither the player nor the recorder.
    MediaSupport media;
};

class CTreeWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tree's pictures as the installation ships them, beside the program.
        SetStudioPictureFolder(std::filesystem::path(SUITE_PROGRAM_DIR) / "CourseStudioRes");
        const wxSize size(360, 520);
        frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("课程树"), wxDefaultPosition, size);
        tree = new CBookTreeView(frame, host);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(tree, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        // Clicks and drags aim at places on the screen, which hold only once the window manager
        // has placed the frame.
        ASSERT_TRUE(PumpUntilShownOnScreen(frame, size));
    }
    void TearDown() override
    {
        tree->Clear();
        // Hidden at once: a later test's screenshot must not show this frame.
        frame->Hide();
        frame->Destroy();
        PumpEvents(std::chrono::milliseconds(50));
    }

    std::vector<std::string> ShownChildren(const wxTreeItemId& parent) const
    {
        std::vector<std::string> texts;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie))
            texts.push_back(tree->GetItemText(child).utf8_string());
        return texts;
    }
    wxTreeItemId ItemOf(int id) const { return tree->GetTreeItem(tree->GetLogic().FindItemById(id)); }
    // A click on the item, as the user's.
    void Click(const wxTreeItemId& item)
    {
        tree->SelectItem(item);
        PumpEvents(std::chrono::milliseconds(30));
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        tree->GetEventHandler()->ProcessEvent(event);
        PumpEvents(std::chrono::milliseconds(30));
    }
    void PressKey(int keyCode)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = keyCode;
        wxTreeEvent event(wxEVT_TREE_KEY_DOWN, tree, tree->GetSelection());
        event.SetKeyEvent(key);
        tree->GetEventHandler()->ProcessEvent(event);
        PumpEvents(std::chrono::milliseconds(30));
    }

    CFakeHost host;
    wxFrame* frame = nullptr;
    CBookTreeView* tree = nullptr;
};

}  // namespace TreeWindowTest
