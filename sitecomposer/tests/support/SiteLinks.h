#pragma once
// Local links and pictures of a composed site: every src and href of its pages that names a
// file of the site (no scheme, no script), resolved against the page.

#include <filesystem>
#include <string>
#include <vector>

struct BrokenLink {
    std::filesystem::path Page;
    std::string Link;
};

// Links of every .htm page below the site that name no existing file.
std::vector<BrokenLink> FindBrokenLinks(const std::filesystem::path& site);
