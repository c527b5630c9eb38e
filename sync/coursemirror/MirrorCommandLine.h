#pragma once
// CourseMirror's command line: the course id, course name, teacher's name and site folder,
// either as four arguments or as the one argument "%d,%s,%s,%s" (which a comma in a name or the
// folder makes invalid).

#include "coursestore/CourseInfo.h"

#include <string>
#include <vector>

struct MirrorCommandLine {
    CourseInfo Course;
    std::string SiteFolder;

    // The one-argument form: exactly four comma-separated pieces, the first read as atoi does.
    bool Parse(const std::string& text);
    // The arguments after the program name: four pieces as they stand, or the one-argument form.
    bool ParseArguments(const std::vector<std::string>& arguments);
};
