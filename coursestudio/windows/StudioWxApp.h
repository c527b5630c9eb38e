#pragma once
// The wx application of an authoring program: the C locale for numbers, wx's Chinese texts, the
// "open with" chooser, and the application object's start-up with the program's arguments. It
// ends with status 0 when it ran (or handed its course to the copy that runs already), 1 when
// its start was refused. A variant program derives and chooses its variant in SelectVariant.

#include "coursestudio/windows/CourseStudioApp.h"
#include "promptkit/OpenWithChooser.h"

#include <wx/app.h>

#include <memory>

class CStudioWxApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // A key or a click while the splash shows only closes it.
    int FilterEvent(wxEvent& event) override;

protected:
    // Called first in OnInit: a variant sets CAuthoringVariant and its windows here.
    virtual void SelectVariant() {}

private:
    COpenWithChooser m_chooser;
    std::unique_ptr<CCourseStudioApp> m_pApp;
    bool m_bStarted = true;
    int m_nExitCode = 0;
};
