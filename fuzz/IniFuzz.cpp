// INI files as a user or another program may leave them: every name and value reads without a
// fault, and writing one key changes that key alone.
#include "FuzzKit.h"

#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/StringUtil.h"

#include <map>
#include <utility>

using namespace Tamrovel;

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Every key the file lists, by section and key as listed, with its value.
Values ReadAll(const CIniFile& ini)
{
    Values values;
    for (const auto& section : ini.GetSectionNames())
        for (const auto& key : ini.GetKeyNames(section)) {
            Fuzz::Check(ini.HasKey(section, key), "a listed key is there", section + "/" + key);
            values[{section, key}] = ini.GetIniValue(section, key, "\x01missing");
            ini.GetIniInt(section, key, -1);
        }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CIniFile ini(Fuzz::WriteScratch("fuzz.ini", Fuzz::Bytes(data, size)));
    const Values before = ReadAll(ini);

    static const std::string section = "课程", key = "Name", value = "数据 结构";
    try {
        ini.WriteIniValue(section, key, value);
    } catch (const CRunException& error) {
        Fuzz::Fail("a key is written into any file", error.what());
    }
    Fuzz::Check(ini.GetIniValue(section, key) == value, "a written key reads back");
    for (const auto& [names, old] : before) {
        const bool written = EqualsNoCase(names.first, section) && EqualsNoCase(names.second, key);
        Fuzz::Check(ini.GetIniValue(names.first, names.second, "\x01missing") == (written ? value : old),
                    "writing a key leaves the other keys as they were", names.first + "/" + names.second);
    }
    Fuzz::Check(ReadAll(ini).size() <= before.size() + 1, "writing a key adds at most that key");
    return 0;
}
