/*
 * Maps a template name to folders and files under the installation's templates root, or under the
 * user's root when a real folder of that name exists there. Every path getter goes through
 * GetTemplateFolder, so that choice applies to all of them. Listing reads both roots, adds the
 * names only the user root has, and sorts ignoring case before cutting extensions. The colour and
 * initial-node reads treat a missing or unreadable file as white or as empty text rather than
 * failing.
 */
#include "coursestore/SiteTemplates.h"

#include "coursestore/FileUtil.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::string Title(const std::string& name)
{
    // Cuts at the last dot only: "a.b.htm" gives "a.b", and a name with no dot comes back whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Entry names of the folder in name order ignoring case; only real folders or only regular files.
std::vector<std::string> ListNames(const fs::path& folder, bool folders)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms end the walk quietly on failure, so a missing folder yields an empty
    // list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // symlink_status does not follow links, so a link is neither a directory nor a regular
        // file and is left out; an entry whose status cannot be read is skipped, and the next
        // increment clears ec.
        const fs::file_status status = it->symlink_status(ec);
        if (ec || Tamrovel::File::IsHiddenName(name))
            continue;
        if (folders ? fs::is_directory(status) : fs::is_regular_file(status))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Tamrovel::LessNoCase(a, b); });
    return names;
}

// Accumulates in base 16 and ignores any character that is not a hex digit: "ff" gives 255, "1g"
// gives 1.
int HexTextToInt(std::string_view text)
{
    int value = 0;
    for (char c : text) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper >= '0' && upper <= '9')
            value = value * 16 + (upper - '0');
        else if (upper >= 'A' && upper <= 'F')
            value = value * 16 + (upper - 'A' + 10);
    }
    return value;
}

}  // namespace

CSiteTemplates::CSiteTemplates(fs::path root) : CSiteTemplates(std::move(root), {}) {}

CSiteTemplates::CSiteTemplates(fs::path root, fs::path userRoot)
    : m_root(Tamrovel::File::WithoutTrailingSlash(root)),
      m_userRoot(Tamrovel::File::WithoutTrailingSlash(userRoot))
{
}

void CSiteTemplates::GetTemplateNames(std::vector<std::string>& names) const
{
    // Installation names come first; a user name is added only when no installation name equals it
    // exactly, with case counting here.
    std::vector<std::string> all = ListNames(m_root, true);
    if (!m_userRoot.empty()) {
        for (std::string& name : ListNames(m_userRoot, true))
            if (std::none_of(all.begin(), all.end(), [&](const std::string& had) { return had == name; }))
                all.push_back(std::move(name));
        // stable_sort keeps an installation entry ahead of a user entry that differs from it only
        // in case.
        std::stable_sort(all.begin(), all.end(),
                         [](const std::string& a, const std::string& b) { return Tamrovel::LessNoCase(a, b); });
    }
    // Extensions are cut only after merging, so the merge compares full folder names.
    for (const auto& name : all)
        names.push_back(Title(name));
}

void CSiteTemplates::GetPageNames(std::string_view templateName, std::vector<std::string>& names) const
{
    for (const auto& name : ListNames(GetPageFolder(templateName), false))
        if (Tamrovel::EqualsNoCase(fs::path(name).extension().string(), ".htm"))
            names.push_back(Title(name));
}

fs::path CSiteTemplates::GetTemplateFolder(std::string_view templateName) const
{
    // Only a single-component name is looked up under the user root; any other name, or one with
    // no real folder there (a symlink counts as none), resolves under the installation root.
    if (!m_userRoot.empty() && IsTemplateName(templateName)) {
        fs::path own = m_userRoot / std::string(templateName);
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(own, ec)))
            return own;
    }
    return m_root / std::string(templateName);
}

fs::path CSiteTemplates::GetIconPath(std::string_view templateName) const
{
    return GetTemplateFolder(templateName) / "icon.bmp";
}

fs::path CSiteTemplates::GetPreviewPath(std::string_view templateName) const
{
    return GetTemplateFolder(templateName) / "Preview.jpg";
}

fs::path CSiteTemplates::GetPageFolder(std::string_view templateName) const
{
    // The empty last component leaves a trailing separator on the folder path.
    return GetTemplateFolder(templateName) / "eht" / "htm" / "";
}

fs::path CSiteTemplates::GetPagePreviewPath(std::string_view templateName, std::string_view page) const
{
    return GetTemplateFolder(templateName) / "PreviewImgs" / (std::string(page) + ".jpg");
}

fs::path CSiteTemplates::GetPagePath(std::string_view templateName, std::string_view page) const
{
    return GetTemplateFolder(templateName) / "eht" / "htm" / (std::string(page) + ".htm");
}

fs::path CSiteTemplates::GetGeneralPagePath(std::string_view templateName) const
{
    return GetPagePath(templateName, GeneralPageName);
}

fs::path CSiteTemplates::GetSkinFolder(std::string_view templateName) const
{
    return GetTemplateFolder(templateName) / "Skin";
}

fs::path CSiteTemplates::GetVideoFolder(std::string_view templateName) const
{
    return GetTemplateFolder(templateName) / "Video";
}

fs::path CSiteTemplates::GetTempLibFolder(std::string_view templateName) const
{
    return GetTemplateFolder(templateName) / "TempLib";
}

std::uint32_t CSiteTemplates::GetTreeBackColor(std::string_view templateName) const
{
    const fs::path file = GetTemplateFolder(templateName) / "背景色.txt";
    std::error_code ec;
    // A missing file, or an entry that is not a regular file, gives white without any read.
    if (!fs::is_regular_file(file, ec))
        return White;
    return ParseHtmlColor(Tamrovel::ReadTextFileOrEmpty(file));
}

std::uint32_t CSiteTemplates::ParseHtmlColor(std::string_view text)
{
    // Only the length and the leading '#' are checked; a non-hex character inside a pair adds
    // nothing to that pair's value.
    if (text.size() != 7 || text[0] != '#')
        return White;
    const int red = HexTextToInt(text.substr(1, 2));
    const int green = HexTextToInt(text.substr(3, 2));
    const int blue = HexTextToInt(text.substr(5, 2));
    // Red goes in the low byte: "#FF8000" gives 255 | 128<<8 | 0<<16 = 0x0080FF.
    return static_cast<std::uint32_t>(red | (green << 8) | (blue << 16));
}

bool CSiteTemplates::IsSameInitialNodes(std::string_view templateA, std::string_view templateB) const
{
    // Any std::exception from reading counts as an empty file, so two templates that both lack
    // InitialNodes.txt compare equal.
    auto read = [this](std::string_view name) {
        std::string text;
        try {
            text = Tamrovel::File::ReadWholeFile(GetTemplateFolder(name) / "InitialNodes.txt");
        } catch (const std::exception&) {
            text.clear();
        }
        // Only one trailing CR LF is dropped: text ending in "\r\n\r\n" keeps one, and a lone
        // final "\n" stays.
        if (text.ends_with("\r\n"))
            text.resize(text.size() - 2);
        return text;
    };
    return read(templateA) == read(templateB);
}
