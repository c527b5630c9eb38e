#include "SiteLinks.h"

#include "foundation/Text.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DecodeCharRefs(const std::string& text)
{
    static const std::regex ref("&#([0-9]+);");
    std::string out;
    std::sregex_iterator it(text.begin(), text.end(), ref), end;
    size_t last = 0;
    for (; it != end; ++it) {
        out += text.substr(last, it->position() - last);
        const unsigned cp = static_cast<unsigned>(std::stoul((*it)[1]));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        last = it->position() + it->length();
    }
    return out + text.substr(last);
}

}  // namespace

std::vector<BrokenLink> FindBrokenLinks(const fs::path& site)
{
    static const std::regex attribute(R"re(<[a-zA-Z][^<>]*?\s(?:src|href)\s*=\s*(?:'([^']*)'|"([^"]*)"))re", std::regex::icase);
    static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    std::vector<BrokenLink> broken;
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".htm" && ext != ".html"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string text = Tamrovel::FromCp936(bytes.str());
        for (std::sregex_iterator it(text.begin(), text.end(), attribute), end; it != end; ++it) {
            std::string link = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            if (link.empty() || link[0] == '#' || std::regex_search(link, scheme))
                continue;
            link = DecodeCharRefs(link);
            link = link.substr(0, link.find_first_of("?#"));
            if (!fs::exists(entry.path().parent_path() / PercentDecode(link)))
                broken.push_back({entry.path(), link});
        }
    }
    return broken;
}
