#include "desktop/WebDownload.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"

#include <climits>
#include <curl/curl.h>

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
        CURL* curl = curl_easy_init();
        if (!curl)
            return false;
        DownloadState state{&file, 0, limits.maxBytes};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeout.count()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.totalTimeout.count()));
        if (limits.maxBytes < static_cast<std::uint64_t>(LLONG_MAX))
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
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
