/*
 * Rebuilds the script commands of a recorded ASF stream and writes the result to a new file. Run
 * opens the input and gathers the header's commands, followed by those parsed from samples of
 * command-media streams. It maps each command through MapCommand onto the command lists, puts the
 * mapped list into the header and saves. Any failure ends the run with an HRESULT and a text kept
 * in m_errorText, which each path-based Run clears first.
 */
#include "sitecomposer/AsfScriptCopier.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace Tamrovel {

using namespace Asf;

namespace {

// The leading whole number of a text, as the recorder wrote it; nullopt without digits.
std::optional<long long> LeadingNumber(const std::string& text, bool allowSign)
{
    // Reads at most 12 digits, so the value stays far inside long long: "-3" gives -3, "+7" gives
    // 7, "42ms" gives 42, and "x" or a lone "-" gives nullopt.
    size_t pos = 0;
    bool negative = false;
    if (allowSign && pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    long long value = 0;
    const size_t first = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - first < 12)
        value = value * 10 + (text[pos++] - '0');
    if (pos == first)
        return std::nullopt;
    return negative ? -value : value;
}

std::string TimeText(uint64_t time)
{
    // Times are in 100-nanosecond units, so dividing by 10000 gives milliseconds; 6,150,000,000
    // becomes 615000 ms and prints as 00:10:15:000.
    const uint64_t ms = time / 10000;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%03llu", static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60), static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

}  // namespace

std::optional<ScriptCommand> CAsfScriptCopier::MapCommand(const ScriptCommand& recorded,
                                                          const std::vector<std::string>& mainList,
                                                          const std::vector<std::string>& pointerList)
{
    const auto index = LeadingNumber(recorded.type, true);
    // The type must be a sign and digits only: "3a" is refused although its leading number is 3.
    if (!index || recorded.type.find_first_not_of("+-0123456789") != std::string::npos)
        return std::nullopt;
    // A command without leading digits adds no offset; "250" adds 250 ms, that is 2,500,000 time
    // units.
    const long long ms = LeadingNumber(recorded.command, false).value_or(0);
    const std::string* text = nullptr;
    // Type "2" takes pointerList[2], type "-1" takes mainList[0] and "-3" takes mainList[2]; an
    // index past the end of its list leaves text null.
    if (*index >= 0 && static_cast<unsigned long long>(*index) < pointerList.size())
        text = &pointerList[static_cast<size_t>(*index)];
    else if (*index < 0 && static_cast<unsigned long long>(-*index - 1) < mainList.size())
        text = &mainList[static_cast<size_t>(-*index - 1)];
    if (!text)
        return std::nullopt;
    return ScriptCommand{recorded.time + static_cast<uint64_t>(ms) * 10000, "Script", *text};
}

HRESULT CAsfScriptCopier::Fail(HRESULT hr, std::string text)
{
    m_errorText = std::move(text);
    return hr;
}

HRESULT CAsfScriptCopier::Run(const char* input, const char* output, const std::vector<std::string>& mainList,
                              const std::vector<std::string>& pointerList)
{
    // Checked before the conversion, since std::filesystem::path cannot be built from a null
    // pointer.
    if (!input || !output)
        return Fail(E_INVALIDARG, "No stream was named to copy.");
    return Run(std::filesystem::path(input), std::filesystem::path(output), mainList, pointerList);
}

HRESULT CAsfScriptCopier::Run(const std::filesystem::path& input, const std::filesystem::path& output,
                              const std::vector<std::string>& mainList, const std::vector<std::string>& pointerList)
{
    // Cleared at the start so that GetErrorText is empty after a successful run that follows a
    // failed one.
    m_errorText.clear();
    if (input.empty() || output.empty())
        return Fail(E_INVALIDARG, "No stream was named to copy.");
    try {
        CAsfFile stream(input);
        if (stream.GetDuration() == 0)
            return Fail(E_INVALIDARG, "The stream " + input.string() + " has no play duration.");

        // Commands of the header first, then those met in script streams, as they were recorded.
        std::vector<ScriptCommand> recorded = stream.GetScriptCommands();
        if (stream.HasScriptStream()) {
            std::vector<uint16_t> scriptStreams;
            for (const StreamInfo& info : stream.GetStreams())
                if (info.type == Guids::CommandMedia)
                    scriptStreams.push_back(info.number);
            const uint64_t preroll = stream.GetFileProperties().preroll;
            stream.ReadSamples(
                [&](uint16_t number) {
                    return std::find(scriptStreams.begin(), scriptStreams.end(), number) != scriptStreams.end();
                },
                [&](const Sample& sample) {
                    if (auto texts = ParseScriptSample(sample.data)) {
                        // A sample earlier than the preroll is clamped to time zero; the
                        // difference is scaled by 10000 like the header's times.
                        const uint64_t ms = sample.presentationTime > preroll ? sample.presentationTime - preroll : 0;
                        recorded.push_back({ms * 10000, texts->first, texts->second});
                    }
                });
        }

        std::vector<ScriptCommand> commands;
        commands.reserve(recorded.size());
        // The first command that does not map stops the whole run; the message counts commands
        // from 1, in the order the header's and the streams' commands were gathered.
        for (size_t i = 0; i < recorded.size(); ++i) {
            auto mapped = MapCommand(recorded[i], mainList, pointerList);
            if (!mapped)
                return Fail(E_INVALIDARG, "Script command " + std::to_string(i + 1) + " at " +
                                              TimeText(recorded[i].time) + " names entry \"" + recorded[i].type +
                                              "\", which is not in the command lists (" +
                                              std::to_string(mainList.size()) + " main commands, " +
                                              std::to_string(pointerList.size()) + " pointer commands).");
            commands.push_back(std::move(*mapped));
        }
        try {
            stream.SetScriptCommands(std::move(commands));
        } catch (const CRunException& e) {
            return Fail(E_INVALIDARG, e.what());  // more commands or later times than a header holds
        }
        // Saved only after every command mapped and the header accepted them.
        stream.Save(output);
    } catch (const CAsfFormatException& e) {
        return Fail(E_INVALID_DATA, e.what());
    } catch (const File::CFileException& e) {
        // The error_code overload of exists does not throw; a missing input gives
        // E_FILE_NOT_FOUND, while any other file failure, including one writing the output, gives
        // E_FAIL.
        std::error_code ec;
        return Fail(std::filesystem::exists(input, ec) ? E_FAIL : E_FILE_NOT_FOUND, e.what());
    } catch (const std::bad_alloc&) {
        return Fail(E_OUTOFMEMORY, "Out of memory while copying " + input.string() + ".");
    } catch (const std::exception& e) {
        return Fail(E_FAIL, e.what());
    }
    return S_OK;
}

}  // namespace Tamrovel
