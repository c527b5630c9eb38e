#include "coursestore/FileUtil.h"

#include "foundation/AtomicFile.h"
#include "foundation/FolderOps.h"
#include "foundation/ProgramFolder.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <climits>
#include <curl/curl.h>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

std::mutex g_stringsMutex;
std::map<int, std::string>& Strings()
{
    static std::map<int, std::string> strings;
    return strings;
}

int RandomNumber()
{
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 32767)(engine);
}

struct DownloadState {
    File::CAtomicFile* file;
    std::uint64_t written = 0;
    std::uint64_t maxBytes = 0;
    bool failed = false;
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
    } catch (...) {
        state->failed = true;
        return 0;
    }
    state->written += bytes;
    return bytes;
}

}  // namespace

std::string LoadResString(int id)
{
    std::lock_guard lock(g_stringsMutex);
    const auto found = Strings().find(id);
    return found == Strings().end() ? std::string() : found->second;
}

void SetResString(int id, std::string text)
{
    std::lock_guard lock(g_stringsMutex);
    Strings()[id] = std::move(text);
}

void SplitToStringArray(std::string_view text, std::vector<std::string>& parts, char separator)
{
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

fs::path GetModuleFilePath()
{
    try {
        return GetProgramPath();
    } catch (...) {
        return {};
    }
}

std::string ReadTextFileOrEmpty(const fs::path& path)
{
    try {
        std::string text = File::ReadTextFile(path);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    } catch (...) {
        return {};
    }
}

bool TryWriteTextFile(const fs::path& path, std::string_view text)
{
    try {
        File::WriteTextFile(path, text);
        return true;
    } catch (...) {
        return false;
    }
}

bool ChooseUniqueFileName(std::string_view name, const fs::path& folder, std::string& result,
                          const std::vector<std::string>* takenNames, bool folderIsEmpty)
{
    try {
        const size_t slash = name.find_last_of("\\/");
        const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
        const size_t dot = last.rfind('.');
        const std::string ext = dot == std::string_view::npos ? std::string() : std::string(last.substr(dot));
        std::error_code ec;
        folderIsEmpty = folderIsEmpty && !takenNames;
        if (!folderIsEmpty && !fs::is_directory(folder, ec))
            return false;
        const std::string candidate = File::MakeUniqueFileName(ext, folder, folderIsEmpty);
        if (!takenNames) {
            result = candidate;
            return true;
        }
        const std::string stem = candidate.substr(0, candidate.size() - ext.size());
        std::set<std::string> taken;
        for (const auto& entry : *takenNames)
            taken.insert(ToLowerAscii(entry));
        std::string listed;
        do
            listed = stem + "[" + std::to_string(RandomNumber()) + "]" + ext;
        while (taken.count(ToLowerAscii(listed)));
        result = listed;
        return true;
    } catch (...) {
        return false;
    }
}

bool DownloadUrlToFile(const std::string& url, const fs::path& target, const DownloadLimits& limits)
{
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
        if (rc != CURLE_OK || state.failed || status >= 400)
            return false;
        file.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace Tamrovel
