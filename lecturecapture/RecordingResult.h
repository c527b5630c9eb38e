#pragma once
// The result files of a recording: CourseInfo/Outline.js from the markers, the stamping script
// handed to AsfStamp, s.esf with the command lists, and the final stream that AsfStamp makes
// from the raw one.

#include "lecturecapture/ProjectSetting.h"
#include "lecturecapture/ScriptTable.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Tamrovel::Recorder {

struct SplitScript {
    std::string streamLines;  // "<time> <index> <milliseconds>" CR LF per command
    std::string commandList;  // each command without its time argument, followed by ";"
};

// Indexes -1, -2, ... with negative set, else 0, 1, ...; lines that do not parse are skipped.
SplitScript SplitScriptTable(const std::string& table, bool negative);
// The text of Outline.js (UTF-8, CR LF); each name as OutlineScriptString writes it, so that the
// script, in CP936, holds every character of it.
std::string OutlineJsText(const CMarkerTable& markers);
// The text of the stamping script (UTF-8, CR LF).
std::string StampScriptText(const CMarkerTable& markers, const std::string& mainLines, const std::string& pointerLines);
// The stamping script's bytes: CP936 when it holds every character of the text, else UTF-8 behind
// the byte-order mark, which AsfStamp reads as such (a marker's name holds any character).
std::string StampScriptBytes(const std::string& text);
// s.esf: the pointer list, the main list and the main list's byte count in two bytes. A main list
// over 65535 bytes or a failed write throws CRunException and leaves an existing file as it was.
void WriteEncodedScript(const std::filesystem::path& path, const std::string& mainList, const std::string& pointerList);
// AsfStamp of the program folder with -in, -out and -script, and the project's display information
// (-title, -author, -copyright, -rating, -description) for each text it gives: AsfStamp writes it
// into the final stream, since asfmux keeps only some of it.
std::vector<std::string> AsfStampCommandLine(const std::filesystem::path& rawStream,
                                             const std::filesystem::path& finalStream,
                                             const std::filesystem::path& scriptFile, const CProjectSetting& project);

struct RecordingResultReport {
    bool outlineWritten = false;
    bool encodedScriptWritten = false;
    bool streamWritten = false;
    // Sentences for the stop message, one per result that could not be made.
    std::vector<std::string> problems;
};

// Writes every result of the tables; a result that fails is reported and the others are still
// made. askRetry(final stream) is asked while AsfStamp leaves no final stream: true runs it
// again, false gives the stream up. The raw stream and the script file are deleted at the end.
RecordingResultReport WriteRecordingResult(const CProjectSetting& project, const CScriptTable& mainTable,
                                           const CScriptTable& pointerTable, const CMarkerTable& markers,
                                           const std::function<bool(const std::filesystem::path&)>& askRetry,
                                           const std::function<void()>& pump = {});

// The retry question's text for the final stream's path.
std::string AskRetryText(const std::filesystem::path& path);

}  // namespace Tamrovel::Recorder
