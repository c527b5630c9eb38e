/*
 * Reads one key per call from the custom-title INI file, opening it anew each time; a missing
 * [Title] gives "" and a missing [Id] gives 0.
 */
#include "coursestore/SelfDefineTitle.h"

#include "foundation/IniFile.h"

std::string GetSelfDefineTitle(const std::filesystem::path& file, std::string_view key)
{
    return Tamrovel::CIniFile(file).GetIniValue("Title", key, "");
}

int GetSelfDefineTitleId(const std::filesystem::path& file, std::string_view key)
{
    return static_cast<int>(Tamrovel::CIniFile(file).GetIniInt("Id", key, 0));
}
