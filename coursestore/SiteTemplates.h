#pragma once
// The site-template library: one sub-folder per template under the templates folder (SysData/
// Templates of the program folder), read only; with a user's templates folder beside it (the
// templates the user downloaded), a template found there is taken from there. The path getters
// look at the disk only for that.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CSiteTemplates {
public:
    // Name of the general page, the template of every new blank section page.
    static constexpr std::string_view GeneralPageName = "通用页面";
    static constexpr std::uint32_t White = 0xFFFFFF;

    explicit CSiteTemplates(std::filesystem::path root);
    // The installation's templates under the user's (userRoot may be empty: none).
    CSiteTemplates(std::filesystem::path root, std::filesystem::path userRoot);

    // Whether the name can name one folder of the library: not empty, not "." or "..", no separator.
    static bool IsTemplateName(std::string_view name)
    {
        return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
    }

    // Appends the title (name without its last extension) of every template folder of both
    // folders, each once, in name order ignoring case; files, hidden entries and symbolic links
    // are left out.
    void GetTemplateNames(std::vector<std::string>& names) const;
    // Appends the title of every "*.htm" page template of the template, in the same order.
    void GetPageNames(std::string_view templateName, std::vector<std::string>& names) const;

    std::filesystem::path GetTemplateFolder(std::string_view templateName) const;
    std::filesystem::path GetIconPath(std::string_view templateName) const;
    std::filesystem::path GetPreviewPath(std::string_view templateName) const;
    std::filesystem::path GetPageFolder(std::string_view templateName) const;
    std::filesystem::path GetPagePreviewPath(std::string_view templateName, std::string_view page) const;
    std::filesystem::path GetPagePath(std::string_view templateName, std::string_view page) const;
    std::filesystem::path GetGeneralPagePath(std::string_view templateName) const;
    std::filesystem::path GetSkinFolder(std::string_view templateName) const;
    std::filesystem::path GetVideoFolder(std::string_view templateName) const;
    std::filesystem::path GetTempLibFolder(std::string_view templateName) const;

    // The course tree's background colour from "背景色.txt" as a COLORREF (red in the low byte):
    // the text must be "#" and six hexadecimal digits; white otherwise or when the file is missing.
    std::uint32_t GetTreeBackColor(std::string_view templateName) const;

    // Whether two templates have the same initial sections: their InitialNodes.txt files, each
    // read as bytes (a missing file as empty) and without one final CR LF, are equal.
    bool IsSameInitialNodes(std::string_view templateA, std::string_view templateB) const;

    // ParseHtmlColor of a colour text; white when it is not "#RRGGBB".
    static std::uint32_t ParseHtmlColor(std::string_view text);

    const std::filesystem::path& GetRoot() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_userRoot;
};
