/*
 * Helpers shared by the fuzz targets: one scratch folder per process, files written below it,
 * inputs split into several files, and a property check that aborts.
 */
#include "FuzzKit.h"

#include "foundation/tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace Tamrovel::Fuzz {

const fs::path& Scratch()
{
    // Made on the first call and, as a static, removed when the process exits.
    static const Testing::CTempFolder folder;
    return folder.Path();
}

fs::path WriteScratch(const fs::path& relative, std::string_view bytes)
{
    const fs::path path = Scratch() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        Fail("the scratch file can be written", path.string());
    return path;
}

std::vector<std::string_view> SplitParts(std::string_view input, size_t count)
{
    static constexpr std::string_view separator = "\n~~~~\n";
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const size_t at = input.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    parts.push_back(input);
    // Pads missing parts with empty views: "a\n~~~~\nb" with count 3 gives a, b and an empty part;
    // count 0 gives none.
    parts.resize(count);
    return parts;
}

void Fail(const char* property, std::string_view detail)
{
    std::fprintf(stderr, "fuzz: property does not hold: %s\n", property);
    if (!detail.empty())
        std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace Tamrovel::Fuzz
