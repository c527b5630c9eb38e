#pragma once
// A classroom package read as the classroom platform reads it, against the rules of its format:
// one node with Id 0, Ids unique, every section node with its title and time, each kind of content
// with what it needs (a page's content document, a file node's file inside its own resource folder,
// a link's web address, an in-site link's target node), the links of the pages naming files of the
// package, and no symbolic link anywhere in it.

#include <filesystem>
#include <string>
#include <vector>

// Every rule the package breaks, one line each naming the node or file; empty for a whole package.
std::vector<std::string> PackageViolations(const std::filesystem::path& package);
