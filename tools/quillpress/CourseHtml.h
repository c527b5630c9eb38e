#pragma once
// The course as one web page for the Word export: every section title as a heading of its depth
// (h1 for the root's children, h6 from the sixth level down) in tree order, each page section's
// body after its heading. Pictures of the pages are put into the page itself (data: addresses),
// so the document LibreOffice makes from it holds them; a picture of another kind gets its
// absolute file address. Every title is escaped; the page bodies are the teacher's markup.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CCourseTreeReader;

namespace Tamrovel::Quillpress {

struct CourseSection {
    int Id = 0;
    int Depth = 1;
    std::string Title;
    int Type = -1;     // NodeContentType
    std::string Path;  // stored form, relative to the section folders
};

// The sections below the root in tree order. A section whose title did not decipher is kept
// (its title shows U+FFFD) and named in warnings.
std::vector<CourseSection> ReadCourseSections(CCourseTreeReader& reader, std::vector<std::string>& warnings);

// The whole page. Pages that cannot be read and pictures that are refused (outside the section
// folders) or missing are named in warnings; the export goes on without them.
std::string MakeCourseHtml(std::string_view courseName, const std::vector<CourseSection>& sections,
                           const std::filesystem::path& nodeResource, std::vector<std::string>& warnings);

// The inside of the page file's body (UTF-8; a page that does not declare UTF-8 is read as CP936)
// with its pictures placed as MakeCourseHtml says.
std::string PageBody(const std::filesystem::path& page, const std::filesystem::path& nodeResource,
                     std::vector<std::string>& warnings);

}  // namespace Tamrovel::Quillpress
