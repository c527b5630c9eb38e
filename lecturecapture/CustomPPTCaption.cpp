#include "lecturecapture/CustomPPTCaption.h"

#include "foundation/AtomicFile.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <optional>

namespace Tamrovel::Recorder {

namespace {

struct CaptionLine {
    long index = 0;
    std::string caption;  // CP936, as the file holds it
};

// The slide index and caption of one line of the file (CP936 bytes; BEL and the digits are ASCII,
// never a trail byte); nullopt for a line that holds no caption. A CR before the LF is no part of
// the caption.
std::optional<CaptionLine> ParseLine(std::string_view raw)
{
    if (raw.ends_with('\r'))
        raw.remove_suffix(1);
    const std::string piece = Trim(raw);
    if (piece.empty())
        return std::nullopt;
    const std::vector<std::string> parts = SplitString(piece + "\a", '\a');
    CaptionLine line;
    if (parts.size() != 2 || !ParseLong(Trim(parts[0]), line.index))
        return std::nullopt;
    line.caption = parts[1];
    return line;
}

// A caption shows on one line: a line break inside it (a lone CR that another program left in the
// file, or one typed by the teacher) becomes a blank.
std::string OneLine(std::string caption)
{
    for (char& c : caption)
        if (c == '\r' || c == '\n')
            c = ' ';
    return caption;
}

}  // namespace

void CCustomPPTCaption::UpdateList(const std::filesystem::path& sListFileName, std::vector<std::string>& arrOld)
{
    for (const std::string& raw : SplitString(File::ReadWholeFile(sListFileName), '\n')) {
        const std::optional<CaptionLine> line = ParseLine(raw);
        if (line && line->index >= 0 && static_cast<size_t>(line->index) < arrOld.size())
            arrOld[static_cast<size_t>(line->index)] = OneLine(FromCp936(line->caption));
    }
}

void CCustomPPTCaption::AddCustomCaption(const std::filesystem::path& sListFileName, int Index, std::string_view value)
{
    const std::string line = ToCp936(" " + std::to_string(Index) + " \a" + OneLine(std::string(value)));
    // The slide's line is read as UpdateList reads it: its first line takes the new caption, a
    // later one (which UpdateList would let win) goes; every other line stays byte for byte.
    std::string text;
    bool placed = false;
    for (const std::string& raw : SplitString(File::ReadWholeFile(sListFileName), '\n')) {
        const std::optional<CaptionLine> parsed = ParseLine(raw);
        if (parsed && parsed->index == Index) {
            if (!placed)
                text += line + "\n";
            placed = true;
        } else {
            text += raw + "\n";
        }
    }
    if (!placed)
        text += line + "\n";
    File::WriteWholeFile(sListFileName, text);
}

}  // namespace Tamrovel::Recorder
