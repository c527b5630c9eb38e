#pragma once
// Copies a recorded stream into a composed course with its script commands rebuilt: each command
// of the recording names an entry of the command lists of its s.esf and a millisecond offset; the
// copy carries the entry's text as a "Script" command at the exact time. Samples, indexes, markers
// and every other header object are copied unchanged; nothing is decoded.

#include "foundation/AsfFile.h"
#include "foundation/AsfResult.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tamrovel {

class CAsfScriptCopier {
public:
    CAsfScriptCopier() = default;
    ~CAsfScriptCopier() = default;
    CAsfScriptCopier(const CAsfScriptCopier&) = delete;
    CAsfScriptCopier& operator=(const CAsfScriptCopier&) = delete;

    // Writes output from input with the lists as CEncodedScriptReader::Read gives them. S_OK when
    // output is complete; otherwise the failure (GetErrorText says what went wrong) and no output
    // file: E_INVALIDARG for a null path, a stream without a play duration, a command whose index
    // lies outside its list or more commands than a stream's header holds; E_INVALID_DATA for a
    // damaged stream; E_FILE_NOT_FOUND or E_FAIL when a file cannot be read or written. Input is
    // only read.
    Asf::HRESULT Run(const char* input, const char* output, const std::vector<std::string>& mainList,
                     const std::vector<std::string>& pointerList);
    Asf::HRESULT Run(const std::filesystem::path& input, const std::filesystem::path& output,
                     const std::vector<std::string>& mainList, const std::vector<std::string>& pointerList);

    const std::string& GetErrorText() const { return m_errorText; }

    // The new command of one recorded command (type: list index, command: milliseconds): entry
    // index of the pointer list for an index of 0 or more, entry -index-1 of the main list for a
    // negative one, at the old time plus the milliseconds. nullopt when the type is not a whole
    // number or the entry does not exist.
    static std::optional<Asf::ScriptCommand> MapCommand(const Asf::ScriptCommand& recorded,
                                                        const std::vector<std::string>& mainList,
                                                        const std::vector<std::string>& pointerList);

private:
    Asf::HRESULT Fail(Asf::HRESULT hr, std::string text);

    std::string m_errorText;
};

}  // namespace Tamrovel
