#pragma once
// The composed site as the site window reads it: every page, frame and picture of the site comes
// from addresses "kcsite://<host>/<path>", which this class turns into files of the site's folder
// and nothing else. All frames of the site share that one origin, so their scripts can call each
// other, while the window reads no file outside the folder.

#include <filesystem>
#include <string>

class CSiteFolder {
public:
    static constexpr const char* Scheme = "kcsite";

    // host names this site among the windows of the process (letters and digits).
    CSiteFolder(std::filesystem::path root, std::string host);

    const std::filesystem::path& Root() const { return m_root; }
    // The address of a file of the site, its path given relative to the folder with "/".
    std::string UrlOf(const std::string& relative) const;
    // Whether the address belongs to this site (its scheme and host).
    bool IsSiteUrl(const std::string& url) const;
    // The file of the folder the address names. False, with the reason, for an address of another
    // site, a path that is absolute, holds "..", a NUL or a bad escape, a file that is missing or
    // not a regular file, and a link that leads out of the folder.
    bool Resolve(const std::string& url, std::filesystem::path& file, std::string& error) const;
    // The content type a file is served with, by its extension.
    static std::string MimeTypeOf(const std::filesystem::path& file);

private:
    std::filesystem::path m_root;
    std::string m_strHost;
};
