#include "DataFolder.h"

#include <string>

namespace Tamrovel::CourseServer {

namespace fs = std::filesystem;

DataFolder::DataFolder(fs::path root) : m_root(fs::weakly_canonical(fs::absolute(root))) {}

std::optional<fs::path> DataFolder::Resolve(const fs::path& base, std::string_view relative) const
{
    if (relative.empty() || relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string text(relative);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text.front() == '/' || (text.size() >= 2 && text[1] == ':'))
        return std::nullopt;
    fs::path result = base;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto slash = text.find('/', start);
        const std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            result /= part;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // A symbolic link inside the folder must not lead out of it.
    std::error_code error;
    const fs::path canonicalBase = fs::weakly_canonical(base, error);
    if (error)
        return std::nullopt;
    const fs::path canonical = fs::weakly_canonical(result, error);
    if (error)
        return std::nullopt;
    auto b = canonicalBase.begin();
    auto r = canonical.begin();
    for (; b != canonicalBase.end(); ++b, ++r)
        if (r == canonical.end() || *b != *r)
            return std::nullopt;
    return result;
}

}  // namespace Tamrovel::CourseServer
