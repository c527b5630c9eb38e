#pragma once
// The files of a section whose stored path lies outside the section's own folder: a course that
// PackLoader filled keeps the imported content once, in NodeResource/WebCT, and its sections name
// their pages there ("WebCT/course1/index.html"). A package node holds its files in its own resource
// folder, so such a section takes along its page and what the page needs: the pictures, style
// sheets, scripts and frames it shows (and theirs, and so on), and the pages it links to, each with
// what it shows. Pages are read within the bound of pages; a larger one goes along as a file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct OutsideSectionFiles {
    // The folder the stored path's first component names (NodeResource/WebCT).
    std::filesystem::path Root;
    // The section's own file below Root ("course1/index.html").
    std::string Start;
    // Every file to carry, Start first, each below Root with "/" between its components.
    std::vector<std::string> Files;
};

// The files of the section whose stored path (relative to nodeResource, inside it) names them.
// Throws Tamrovel::CRunException naming the path when its file is missing or no regular file.
// References that leave Root, name no regular file or pass through a symbolic link are not
// followed: the composes never copy what lies outside the course or behind a link.
OutsideSectionFiles CollectOutsideSectionFiles(const std::filesystem::path& nodeResource, std::string_view storedPath);

// The local references of a page's HTML, as written (addresses without a scheme, not starting with
// "/" or "#"); embedded holds what the page shows (src, background, data, a style sheet's href),
// linked the pages it leads to (a and area href).
struct PageReferences {
    std::vector<std::string> Embedded;
    std::vector<std::string> Linked;
};
PageReferences ReadPageReferences(std::string_view html);
