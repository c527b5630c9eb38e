#pragma once
// What the new-course wizard hands to CCourseSession::Create.

#include "coursestore/CourseInfo.h"

#include <filesystem>
#include <string>
#include <vector>

// One entry of the initial section tree; FirstChild and NextSibling index the same vector.
struct InitialNode {
    std::string Title;
    int FirstChild = -1;
    int NextSibling = -1;
    std::string Page{};  // the template page a leaf is made from; empty: the page named like Title
    bool Selected = true;
};

struct NewCourseParams {
    CourseInfo Course;
    std::string ProjectName;             // project file name without extension
    std::filesystem::path CourseFolder;  // the folder that will hold the project file
    std::vector<InitialNode> InitialNodes;
    std::string TemplateName;
};
