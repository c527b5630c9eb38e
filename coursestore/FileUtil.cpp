/*
 * Holds a process-wide table of texts by id under one mutex. It also wraps whole-file text reads
 * and writes so that failures become "" or false instead of exceptions. It picks free file names,
 * adding a random "[n]" suffix when a list of taken names is given.
 */
#include "coursestore/FileUtil.h"

#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <map>
#include <mutex>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

std::mutex g_stringsMutex;
// A function-local static, built on first use; every access holds g_stringsMutex.
std::map<int, std::string>& Strings()
{
    static std::map<int, std::string> strings;
    return strings;
}

int RandomNumber()
{
    // One engine per thread, seeded once, so drawing numbers needs no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 32767)(engine);
}

}  // namespace

std::string LoadResString(int id)
{
    std::lock_guard lock(g_stringsMutex);
    const auto found = Strings().find(id);
    // A missing id returns "" without adding an entry, unlike the operator[] in SetResString.
    return found == Strings().end() ? std::string() : found->second;
}

void SetResString(int id, std::string text)
{
    std::lock_guard lock(g_stringsMutex);
    Strings()[id] = std::move(text);
}

std::string ReadTextFileOrEmpty(const fs::path& path)
{
    try {
        return TextOfFileBytes(File::ReadWholeFileOrThrow(path));
    } catch (...) {
        return {};
    }
}

std::string TextOfFileBytes(std::string_view bytes)
{
    std::string text = File::FromWindowsLineEnds(bytes);
    // Only one final newline is dropped: "a\n\n" gives "a\n".
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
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
        // Both separators are accepted, so only the last path component is searched for a dot.
        const size_t slash = name.find_last_of("\\/");
        const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
        const size_t dot = last.rfind('.');
        // The extension keeps its dot: "x/b.tar.gz" gives ".gz", and a name without a dot gives
        // "".
        const std::string ext = dot == std::string_view::npos ? std::string() : std::string(last.substr(dot));
        std::error_code ec;
        // A folder declared empty is not checked, since it may not exist yet.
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
        // The draw repeats until the lower-cased name is absent from the lower-cased taken set.
        do
            listed = stem + "[" + std::to_string(RandomNumber()) + "]" + ext;
        while (taken.count(ToLowerAscii(listed)));
        result = listed;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace Tamrovel
