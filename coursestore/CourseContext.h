#pragma once
// What a section object needs of the open course: its database, folders, template and names,
// the settings and the user. The course session implements it; tests use a small course of
// their own. Everything but PostNodeFolderChanged is called on the thread that owns the course
// (or on the worker of a long job while that thread waits for it).

#include "coursestore/CourseInfo.h"

#include <filesystem>
#include <string>

class CAppInfo;
class CBookDatabase;
class IUserPrompt;

class ICourseContext {
public:
    virtual ~ICourseContext() = default;

    // The open course database.
    virtual CBookDatabase& GetDatabase() = 0;
    // The folder that holds the section folders N<Id> (Data/Courseware/NodeResource).
    virtual std::filesystem::path GetNodeResourceFolder() const = 0;
    // The course's site template.
    virtual std::string GetTemplateName() const = 0;
    virtual CourseInfo GetCourseInfo() const = 0;
    // The settings (Office import answers, program, template and Office template folders).
    virtual CAppInfo& GetAppInfo() = 0;
    // Who answers questions and reads messages; null: questions take their stored answers and
    // messages are dropped.
    virtual IUserPrompt* GetPrompt() = 0;

    // Called on a folder-watch thread when the folder of the section changed. It must only hand
    // the Id to the owning thread, which then stores the size (CNodeFile::UpdateNodeSize).
    virtual void PostNodeFolderChanged(int nodeId) = 0;
};
