#pragma once
// A composed page as a browser reads it: parsed with gumbo after its CP936 bytes are decoded.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ParsedPage {
    std::map<std::string, int> Elements;       // tag name, count
    std::vector<std::string> EventAttributes;  // "on..." attributes, as "tag onname"
    std::string Text;                  // the text nodes outside scripts and styles, each followed by "|", after a "|"
    std::string Title;                 // text of <title>
    std::vector<std::string> Scripts;  // text of each script element
    std::vector<std::string> Hrefs;    // href and src values, references decoded
};

ParsedPage ParsePage(const std::filesystem::path& page);
// The titles a LoadNode page hands to the tree (the second argument of each newTreeNode call),
// as the tree shows them once their character references are decoded.
std::vector<std::string> TreeTitles(const ParsedPage& page);
