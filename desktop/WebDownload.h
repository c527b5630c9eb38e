#pragma once
// The download of one web address into a file (a picture a page names, copied into the course):
// any http or https address, redirects followed, with time and size limits. Not the course
// server's transport (foundation's CHttpClient), which speaks HTTP/1.0 to one server and follows
// no redirect.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace Tamrovel {

struct DownloadLimits {
    std::chrono::seconds connectTimeout{30};
    std::chrono::seconds totalTimeout{600};
    std::uint64_t maxBytes = 1ull << 30;
};

// Copies the body of the address into the file. False on any failure, an HTTP error status
// (400 and above) or a limit reached; the target is then left as it was. writeError, when given,
// gets the error of a write to the file that failed (ENOSPC for a full disk), else 0.
bool DownloadUrlToFile(const std::string& url, const std::filesystem::path& target,
                       const DownloadLimits& limits = DownloadLimits{}, int* writeError = nullptr);

}  // namespace Tamrovel
