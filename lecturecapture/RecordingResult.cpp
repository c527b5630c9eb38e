/*
 * Turns a finished recording's tables into its result files: Outline.js from the markers, a
 * stamping script and s.esf from the split main and pointer tables, and the final stream that
 * AsfStamp makes from the raw one. SplitScriptTable cuts each script line into a stream line for
 * the stamping script and a bare command for the command lists. WriteRecordingResult runs each
 * write as a separate attempt that records its failure and goes on. It runs AsfStamp only when the
 * stamping script was written, asks again through askRetry while no final stream appears, and
 * finally deletes the raw stream and the script file.
 */
#include "lecturecapture/RecordingResult.h"

#include "coursestore/EncodedScriptWriter.h"
#include "coursestore/OutlineScript.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/PageText.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "lecturecapture/CommonFunction.h"

#include <chrono>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

namespace {

// Upper bound on one AsfStamp run, handed to ShellAndWait in milliseconds.
constexpr auto kStampTimeLimit = std::chrono::minutes(30);

// Offsets found in the lowered copy are used to copy from the original text, which relies on
// lowering keeping the length. Only the word itself goes: "A(1);MoveMouse(2, 3);" with "MoveMouse"
// gives "A(1);(2, 3);".
std::string RemoveNoCase(const std::string& text, std::string_view word)
{
    const std::string lower = ToLowerAscii(text);
    const std::string key = ToLowerAscii(word);
    std::string out;
    size_t at = 0;
    for (size_t hit; (hit = lower.find(key, at)) != std::string::npos; at = hit + key.size())
        out += text.substr(at, hit - at);
    return out + text.substr(at);
}

void RemoveQuietly(const fs::path& path)
{
    // The error_code overload reports a failure instead of throwing, so a file that is missing or
    // held open does not stop the cleanup.
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// For a line whose command is SetScale(800, 600,345), "345" goes into the stream line together
// with the index (-1 for the first main line) and "SetScale(800, 600);" goes into the command
// list.
SplitScript SplitScriptTable(const std::string& table, bool negative)
{
    SplitScript result;
    long k = 0;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find("\r\n", start);
        if (end == std::string::npos)
            end = table.size();
        const std::string line = Trim(table.substr(start, end - start));
        // Skips the CR LF. On the last piece, end equals the size, so start passes the size and
        // the loop ends.
        start = end + 2;
        std::string time, type, command;
        if (line.empty() || !CScriptTable::ParseScript(line, time, type, command))
            continue;
        // The last comma is the one AppendTimeArgument added. A command without a comma is skipped
        // without using up an index, so k counts kept lines only.
        const size_t comma = command.rfind(',');
        if (comma == std::string::npos || command.empty())
            continue;
        // Takes the text between that comma and the final character, dropping the closing
        // parenthesis.
        const std::string ms = command.substr(comma + 1, command.size() - 1 - (comma + 1));
        result.streamLines += time + " " + std::to_string(negative ? -(k + 1) : k) + " " + ms + "\r\n";
        result.commandList += command.substr(0, comma) + ");";
        ++k;
    }
    return result;
}

std::string OutlineJsText(const CMarkerTable& markers)
{
    std::string text = "var g_arrOutlineTime = new Array();\r\nvar g_arrOutlineName = new Array();\r\n\r\n";
    for (const std::string& line : markers.GetMarkerArray()) {
        std::string time, name;
        // GetMarkerArray's trailing empty element has no blank, so ParseMarker rejects it here.
        if (!CMarkerTable::ParseMarker(line, time, name))
            continue;
        text += "g_arrOutlineTime[ g_arrOutlineTime.length ] = \"" + time + "\";\r\n";
        text += "g_arrOutlineName[ g_arrOutlineName.length ] = \"" + OutlineScriptString(name) + "\";\r\n\r\n";
    }
    return text;
}

std::string StampScriptText(const CMarkerTable& markers, const std::string& mainLines, const std::string& pointerLines)
{
    return ";Markers\r\nstart_marker_table\r\n" + markers.GetTable() + "end_marker_table\r\n\r\n" +
           ";Script Commands\r\nstart_script_table\r\n" + mainLines + pointerLines + "end_script_table";
}

std::string StampScriptBytes(const std::string& text)
{
    return FitsCp936(text) ? ToCp936(text) : std::string(kUtf8Mark) + text;
}

void WriteEncodedScript(const fs::path& path, const std::string& mainList, const std::string& pointerList)
{
    // Measured in CP936 bytes, the form the writer stores. The throw comes before WriteLists, so
    // nothing is written.
    if (Cp936Size(mainList) > CEncodedScriptWriter::kMaxMainListBytes)
        throw CRunException("录制的命令太多（超过65535字节），没有写入命令文件 " + path.string() + " ！");
    CEncodedScriptWriter::WriteLists(path, mainList, pointerList);
}

std::vector<std::string> AsfStampCommandLine(const fs::path& rawStream, const fs::path& finalStream,
                                             const fs::path& scriptFile, const CProjectSetting& project)
{
    std::vector<std::string> line = {(GetRecorderProgramFolder() / "AsfStamp").string(),
                                     "-in",
                                     rawStream.string(),
                                     "-out",
                                     finalStream.string(),
                                     "-script",
                                     scriptFile.string()};
    // An option is added only when its text is non-empty, and its text follows it as a separate
    // argument.
    for (const auto& [option, text] : {std::pair{"-title", &project.Title}, std::pair{"-author", &project.Author},
                                       std::pair{"-copyright", &project.Copyright}, std::pair{"-rating", &project.Rating},
                                       std::pair{"-description", &project.Description}})
        if (!text->empty()) {
            line.push_back(option);
            line.push_back(*text);
        }
    return line;
}

std::string AskRetryText(const fs::path& path)
{
    return "对不起，系统无法修改文件 " + path.string() +
           "\r\n可能是由于您正在查看上次的录制结果，请您关闭当前打开的所有预览窗口，然后点击【确定】重试\r\n\r\n"
           "如果您想放弃当前的录制结果，请点击【取消】\r\n";
}

RecordingResultReport WriteRecordingResult(const CProjectSetting& project, const CScriptTable& mainTable,
                                           const CScriptTable& pointerTable, const CMarkerTable& markers,
                                           const std::function<bool(const fs::path&)>& askRetry,
                                           const std::function<void()>& pump)
{
    RecordingResultReport report;
    // The step's flag is set only when the step returns; any std::exception becomes a problem
    // sentence, and the later steps still run.
    const auto attempt = [&](bool& done, const std::function<void()>& step) {
        try {
            step();
            done = true;
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
        }
    };
    attempt(report.outlineWritten,
            [&] { File::WriteWholeFile(project.GetOutputOutlineJsFile(), ToCp936(OutlineJsText(markers))); });

    // Main lines get negative indexes and pointer lines get indexes from 0, so the two sets of
    // stream lines in one script table never share an index.
    const SplitScript main = SplitScriptTable(mainTable.GetTable(), true);
    const SplitScript pointer = SplitScriptTable(pointerTable.GetTable(), false);
    fs::path scriptFile;
    bool scriptWritten = false;
    attempt(scriptWritten, [&] {
        // scriptFile is assigned inside the step, so it stays empty when GetScriptFile throws; the
        // cleanup at the end then has nothing to delete.
        scriptFile = project.GetScriptFile();
        File::WriteWholeFile(scriptFile,
                             StampScriptBytes(StampScriptText(markers, main.streamLines, pointer.streamLines)));
    });
    // s.esf is attempted even when the stamping script failed; the pointer commands lose their
    // MoveMouse names first.
    attempt(report.encodedScriptWritten, [&] {
        WriteEncodedScript(project.GetEncodedScriptFile(), main.commandList,
                           RemoveNoCase(pointer.commandList, "MoveMouse"));
    });

    const fs::path raw = project.GetPreviewStreamFile();
    const fs::path finalStream = project.GetOutputStreamFile();
    if (scriptWritten) {
        std::string stampProblem;
        while (true) {
            std::error_code ec;
            // The old final stream is removed first, so the is_regular_file check afterwards shows
            // what this run made.
            fs::remove(finalStream, ec);
            const ShellResult run = ShellAndWait(AsfStampCommandLine(raw, finalStream, scriptFile, project),
                                                 std::chrono::duration_cast<std::chrono::milliseconds>(kStampTimeLimit),
                                                 pump);
            // Success needs both a successful process and an existing file. Otherwise the problem
            // text tells a run that succeeded but left no file apart from a failed run.
            if (fs::is_regular_file(finalStream, ec) && run.Succeeded()) {
                report.streamWritten = true;
                break;
            }
            stampProblem = run.Succeeded() ? "AsfStamp没有生成录制结果文件 " + finalStream.string() + " ！"
                                           : run.Describe("AsfStamp");
            // With no askRetry, or a false answer, the last problem is reported and the loop ends;
            // true runs AsfStamp again.
            if (!askRetry || !askRetry(finalStream)) {
                report.problems.push_back(stampProblem);
                break;
            }
        }
    }
    // The raw stream goes once stamping ran (made, or given up by the user); without a script
    // file AsfStamp never ran, and the recording stays for another try.
    if (scriptWritten)
        RemoveQuietly(raw);
    // The script file is removed even when its write failed, as long as its path was obtained.
    if (!scriptFile.empty())
        RemoveQuietly(scriptFile);
    return report;
}

}  // namespace Tamrovel::Recorder
