/*
 * Downloads one address through libcurl into a CAtomicFile, and only Commit puts the result at the
 * target. DownloadUrlToFile sets protocols, redirects, time limits and a size limit on an easy
 * handle. curl calls WriteBody with each piece of the body, and WriteBody appends it to the file
 * through DownloadState while counting bytes against maxBytes. Returning fewer bytes than given
 * makes curl stop the transfer, and the failed flag and writeError carry the cause back. The
 * caller commits only when curl, the callback and the status all succeed.
 */
#include "desktop/WebDownload.h"

#include "foundation/AtomicFile.h"
#include "foundation/CurlLibrary.h"
#include "foundation/Exception.h"

#include <climits>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

struct DownloadState {
    File::CAtomicFile* file;
    std::uint64_t written = 0;
    std::uint64_t maxBytes = 0;
    bool failed = false;
    int writeError = 0;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<DownloadState*>(user);
    const size_t bytes = size * count;
    // The check runs before the write, so a body of exactly maxBytes passes and one byte more
    // fails.
    if (state->written + bytes > state->maxBytes) {
        state->failed = true;
        return 0;
    }
    try {
        state->file->Write(std::string_view(data, bytes));
    } catch (const File::CFileException& error) {
        state->failed = true;
        state->writeError = error.Error();
        return 0;
    } catch (...) {
        state->failed = true;
        return 0;
    }
    state->written += bytes;
    return bytes;
}

}  // namespace

bool DownloadUrlToFile(const std::string& url, const fs::path& target, const DownloadLimits& limits, int* writeError)
{
    if (writeError)
        *writeError = 0;
    try {
        File::CAtomicFile file(target);
        const Net::CurlFunctions& library = Net::Curl();
        CURL* curl = library.easy_init();
        if (!curl)
            return false;
        DownloadState state{&file, 0, limits.maxBytes};
        Net::SetCurlOption(curl, CURLOPT_URL, url.c_str());
        Net::SetCurlOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        Net::SetCurlOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Net::SetCurlOption(curl, CURLOPT_FOLLOWLOCATION, 1L);
        Net::SetCurlOption(curl, CURLOPT_MAXREDIRS, 5L);
        Net::SetCurlOption(curl, CURLOPT_FAILONERROR, 1L);
        Net::SetCurlOption(curl, CURLOPT_NOSIGNAL, 1L);
        Net::SetCurlOption(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeout.count()));
        Net::SetCurlOption(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.totalTimeout.count()));
        // CURLOPT_MAXFILESIZE_LARGE takes a signed curl_off_t, so a limit at or above LLONG_MAX is
        // left to WriteBody alone. When the option is set, curl can refuse a body whose announced
        // size is too big before any byte arrives.
        if (limits.maxBytes < static_cast<std::uint64_t>(LLONG_MAX))
            Net::SetCurlOption(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
        Net::SetCurlOption(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        Net::SetCurlOption(curl, CURLOPT_WRITEDATA, &state);
        const CURLcode rc = library.easy_perform(curl);
        long status = 0;
        Net::GetCurlInfo(curl, CURLINFO_RESPONSE_CODE, &status);
        library.easy_cleanup(curl);
        if (writeError)
            *writeError = state.writeError;
        if (rc != CURLE_OK || state.failed || status >= 400)
            return false;
        file.Commit();
        return true;
    } catch (const File::CFileException& error) {
        if (writeError)
            *writeError = error.Error();
        return false;
    } catch (...) {
        return false;
    }
}

}  // namespace Tamrovel
