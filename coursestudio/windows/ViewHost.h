#pragma once
// What the right pane's views and the program's prompt ask of the frame that holds them. The main
// frame implements it and hands itself to every view it makes, so a view never names the frame or
// the application; a window test gives a view a stand-in. Everything is called on the UI thread.

#include "coursestore/NodeFileParam.h"
#include "coursestudio/PromptViewText.h"

#include <filesystem>
#include <string>

class CNodeFile;
class wxWindow;

class IViewHost {
public:
    virtual ~IViewHost() = default;

    // Shows the right-pane view of the kind for the section (the prompt view with its prompt). The
    // record stays valid until the tree is cleared. False when the view shown now refused to be
    // left (Cancel in the editor): nothing changed.
    virtual bool ShowRightView(ViewKind kind, CNodeFile* node, PromptKind prompt = PromptNone) = 0;
    // CCourseSession::MarkChanged of the open course (a section's content is being edited).
    virtual void MarkCourseChanged() = 0;
    // The in-site link dialog for the editor and the new-section-file wizard: true and the link on
    // OK. Without one the link stays as typed.
    virtual bool ChooseInSiteLink(wxWindow* parent, std::string& link) { return false; }
    // Whether the player and the recorder work, found the first time something asks.
    virtual MediaSupport Media() const { return {}; }
    // Runs a command of the frame's menus as if chosen.
    virtual void RunCommand(int id) {}
    // Selects the child with this id of the section selected in the course tree, as a click there
    // would.
    virtual void SelectChildSection(int id) {}
    // The program's SysData folder (pictures, templates); empty without a program.
    virtual std::filesystem::path SysDataFolder() const { return {}; }
    // The window questions stand over; null before the frame exists.
    virtual wxWindow* OwnerWindow() { return nullptr; }

    // Holds the open course's periodic check while it lives (a question, a save, a child program):
    // a check refused meanwhile would close the course under the work.
    class CCourseCheckPause {
    public:
        explicit CCourseCheckPause(IViewHost& host) : m_host(host) { m_host.PauseCourseCheck(); }
        ~CCourseCheckPause() { m_host.ResumeCourseCheck(); }
        CCourseCheckPause(const CCourseCheckPause&) = delete;
        CCourseCheckPause& operator=(const CCourseCheckPause&) = delete;

    private:
        IViewHost& m_host;
    };

protected:
    // Only through CCourseCheckPause, so that every pause is resumed.
    virtual void PauseCourseCheck() {}
    virtual void ResumeCourseCheck() {}
};
