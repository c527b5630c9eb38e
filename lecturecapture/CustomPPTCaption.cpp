#include "lecturecapture/CustomPPTCaption.h"

#include "foundation/AtomicFile.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

namespace Tamrovel::Recorder {

void CCustomPPTCaption::UpdateList(const std::filesystem::path& sListFileName, std::vector<std::string>& arrOld)
{
    const std::string text = FromCp936(File::ReadWholeFile(sListFileName));
    for (const std::string& raw : SplitString(text, '\n')) {
        const std::string piece = Trim(raw);
        if (piece.empty())
            continue;
        const std::vector<std::string> parts = SplitString(piece + "\a", '\a');
        long index = 0;
        if (parts.size() != 2 || !ParseLong(Trim(parts[0]), index))
            continue;
        if (index >= 0 && static_cast<size_t>(index) < arrOld.size())
            arrOld[static_cast<size_t>(index)] = parts[1];
    }
}

void CCustomPPTCaption::AddCustomCaption(const std::filesystem::path& sListFileName, int Index, std::string_view value)
{
    std::string caption(value);
    for (char& c : caption)
        if (c == '\r' || c == '\n')
            c = ' ';
    const std::string key = " " + std::to_string(Index) + " \a";
    const std::string line = key + caption + "\n";
    std::string text = FromCp936(File::ReadWholeFile(sListFileName));
    // The key counts only where a line starts: a caption may hold the same characters.
    size_t at = 0;
    if (text.compare(0, key.size(), key) != 0) {
        at = text.find("\n" + key);
        if (at != std::string::npos)
            ++at;
    }
    if (at == std::string::npos) {
        // A last line without its line end stays a line of its own.
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        text += line;
    } else {
        const size_t end = text.find('\n', at);
        text.replace(at, end == std::string::npos ? std::string::npos : end + 1 - at, line);
    }
    File::WriteWholeFile(sListFileName, ToCp936(text));
}

}  // namespace Tamrovel::Recorder
