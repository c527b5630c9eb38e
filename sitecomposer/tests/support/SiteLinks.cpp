/*
 * Finds the local links of a composed site that name no file. Each .htm or .html file below the
 * site is parsed; its href and src values are narrowed to relative ones, cut at any query or
 * fragment, percent-decoded and looked up next to the page.
 */
#include "SiteLinks.h"

#include "PageParse.h"

#include <regex>

namespace fs = std::filesystem;

namespace {

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two characters follow it, which are read as hexadecimal.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::vector<BrokenLink> FindBrokenLinks(const fs::path& site)
{
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    std::vector<BrokenLink> broken;
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".htm" && ext != ".html"))
            continue;
        // The links as the browser reads them: the parser decodes the references.
        for (std::string link : ParsePage(entry.path()).Hrefs) {
            // Empty links, in-page anchors and anything with a scheme, such as http: or
            // javascript:, are skipped.
            if (link.empty() || link[0] == '#' || std::regex_search(link, scheme))
                continue;
            link = link.substr(0, link.find_first_of("?#"));
            // Looked up relative to the page's own folder; exists follows symbolic links.
            if (!fs::exists(entry.path().parent_path() / PercentDecode(link)))
                broken.push_back({entry.path(), link});
        }
    }
    return broken;
}
