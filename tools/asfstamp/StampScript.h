#pragma once
// The script file the recorder hands to asfstamp, and the stamping itself.
//
//   ;Markers
//   start_marker_table
//   <time text> <name>
//   end_marker_table
//
//   ;Script Commands
//   start_script_table
//   <time text> <list index> <milliseconds>
//   end_script_table
//
// The file is CP936 text, or UTF-8 behind the byte-order mark; a time text is hh:mm:ss:mmm.

#include "foundation/AsfFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Asf {

struct StampScript {
    std::vector<Marker> markers;
    std::vector<ScriptCommand> commands;
};

// "01:02:03:045" to milliseconds; nullopt for any other form.
std::optional<uint64_t> ParseTimeText(std::string_view text);

// Each script line becomes a command whose type is the index text and whose command is the
// milliseconds text, at the line's time cut to whole seconds; each marker line a marker at its
// time. Throws CRunException naming the line for anything else.
StampScript ParseStampScript(std::string_view scriptText);

// Reads the raw stream and the script file and writes the stamped stream, with the display
// information in place of the raw stream's when one is given. The output appears only when it is
// complete.
void StampStream(const std::filesystem::path& input, const std::filesystem::path& output,
                 const std::filesystem::path& scriptFile,
                 const std::optional<ContentDescription>& display = std::nullopt);

}  // namespace Tamrovel::Asf
