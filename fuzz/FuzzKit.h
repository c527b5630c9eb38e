#pragma once
// What the fuzz targets share: a scratch folder for the parsers that read files, the input cut
// into parts, and the check that ends a run (as a finding) when a property of the parsed result
// does not hold.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tamrovel::Fuzz {

// The bytes libFuzzer hands over.
inline std::string_view Bytes(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process, removed at its end.
const std::filesystem::path& Scratch();
// Writes the bytes to the file below Scratch() (folders made), returns its path.
std::filesystem::path WriteScratch(const std::filesystem::path& relative, std::string_view bytes);

// The parts of an input that carries several files: cut at each line "~~~~" ("\n~~~~\n"); at
// most count parts, the last one keeping the rest; missing parts are empty.
std::vector<std::string_view> SplitParts(std::string_view input, size_t count);

// Ends the run with the property that failed (abort, which libFuzzer reports with the input).
[[noreturn]] void Fail(const char* property, std::string_view detail = {});
inline void Check(bool holds, const char* property, std::string_view detail = {})
{
    if (!holds)
        Fail(property, detail);
}

}  // namespace Tamrovel::Fuzz
