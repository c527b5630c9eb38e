#pragma once
// The custom-title file of an application-website course, Data/SelfDefineTitle.ini: for each of
// the eight fixed sections (keyed by its default title), [Title] holds the title the teacher gave
// it and [Id] the Book Id of the section. Read here; the variant's dialog writes [Title].

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr const char* SelfDefineTitleFileName = "SelfDefineTitle.ini";

// The keys in the order the dialog applies them.
inline constexpr std::array<const char*, 8> SelfDefineTitleKeys = {
    "主讲教师一", "主讲教师二", "主讲教师三", "主讲教师四", "课程介绍", "课程录像一", "课程录像二", "课程录像三",
};

// The [Title] value of the key; "" when the file, the key or a value is missing.
std::string GetSelfDefineTitle(const std::filesystem::path& file, std::string_view key);
// The [Id] value of the key as an integer; 0 when missing. Below 1 means there is no section.
int GetSelfDefineTitleId(const std::filesystem::path& file, std::string_view key);
