#pragma once
// WebFetch's job without its window: the one argument "<address>,<target folder>", the download
// through the suite's HTTP client into a scratch folder beside the target, and the unpack.

#include "TemplateArchive.h"

#include "foundation/AtomicFile.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Tamrovel::WebFetch {

struct FetchCommand {
    std::string url;
    std::filesystem::path target;
};

// Splits the argument at its first ",". A target given with "\" separators is read with "/".
// Throws UnpackError for an empty address or target, or a target whose last name is not plain.
FetchCommand ParseFetchArgument(const std::string& argument);

// Downloads the address into the file (user agent "TamrovelHttpAgent"), a scratch file that is
// not flushed to the disk. Throws UnpackError with the transport's text on failure.
void DownloadToFile(const std::string& url, const std::filesystem::path& file);

// The scratch folder of one run, made beside the target for the archive, and removed with the
// object on every way out. Throws UnpackError when the target's parent folder is missing, and
// CFileException when the folder cannot be made.
class CScratchFolder {
public:
    explicit CScratchFolder(const FetchCommand& command);
    // Where the archive is downloaded.
    std::filesystem::path Archive() const { return m_folder.Path() / "template.tar"; }
    // A failure's text naming the target where it named this folder.
    std::string NameAsTarget(std::string_view text) const;

private:
    File::CTemporaryFolder m_folder;
    std::filesystem::path m_target;
};

// The reason of a failure on standard error ("WebFetch: ..."); returns 1, the exit status.
int Fail(const std::string& text);

}  // namespace Tamrovel::WebFetch
