#pragma once
// WebFetch's job without its window: the one argument "<address>,<target folder>", the download
// through the suite's HTTP client into a scratch folder beside the target, and the unpack.

#include "TemplateArchive.h"

#include <filesystem>
#include <string>

namespace Tamrovel::WebFetch {

struct FetchCommand {
    std::string url;
    std::filesystem::path target;
};

// Splits the argument at its first ",". A target given with "\" separators is read with "/".
// Throws UnpackError for an empty address or target, or a target whose last name is not plain.
FetchCommand ParseFetchArgument(const std::string& argument);

// Downloads the address into the file (user agent "TamrovelHttpAgent"). Throws UnpackError with
// the transport's text on failure.
void DownloadToFile(const std::string& url, const std::filesystem::path& file);

}  // namespace Tamrovel::WebFetch
