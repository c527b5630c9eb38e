#pragma once
// What the main frame (CMainFrame) needs of the application that made it: the open course, the
// settings and media support, and the program-wide commands its menus carry. The application
// implements it and gives itself to the frame's constructor; the frame calls it on the UI thread only.

#include "coursestore/NodeFileParam.h"

class CAppInfo;
class CCourseSession;
class CMainFrame;

class IFrameOwner {
public:
    virtual ~IFrameOwner() = default;

    virtual CAppInfo& Settings() const = 0;
    // Null while no course is open.
    virtual CCourseSession* GetCourse() const = 0;
    virtual bool IsCourseOpen() const = 0;
    virtual MediaSupport Media() = 0;
    virtual void CloseCourse() = 0;

    virtual void OnNewCourse() = 0;
    virtual void OnOpenCourse() = 0;
    virtual void OnRecentCourse(int commandId) = 0;
    virtual void OnChangePassword() = 0;
    virtual void OnOptions() = 0;
    virtual void OnServerSettings() = 0;
    virtual void OnAppAbout() = 0;
    // The frame calls this as it closes.
    virtual void OnMainFrameClosing(CMainFrame* frame) = 0;
};
