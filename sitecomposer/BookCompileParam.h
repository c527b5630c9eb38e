#pragma once
// The jobs the progress page hands to the composers.

#include "coursestore/CourseProjectFile.h"

#include <filesystem>
#include <string>

// The course-site composer's job; it lives on the compose thread for the whole run.
struct BookCompileParam {
    std::filesystem::path BookProject;  // empty when the project file could not be read as valid
    int Mode = 1;                       // ComposeCommandLine's mode
    int Reserved = 0;
    std::string ReservedText;
    std::filesystem::path TargetFolder;
    CCourseProjectFile Project;  // the course project as read
};

// The application-website composer's job.
struct ApplyCompileParam {
    int Province = 0;
    std::string SchoolName;
    std::filesystem::path ApplyProject;
    int LinkMode = 0;
    std::string LinkUrl;
    std::filesystem::path TargetFolder;
};
