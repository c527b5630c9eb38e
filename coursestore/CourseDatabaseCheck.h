#pragma once
// Why a course database cannot be opened, said in words a teacher understands: a KTCourse.mdb
// made by an older installation is a Jet file, which the course store cannot open.

#include <filesystem>
#include <string>

// True when the file starts as a Jet database does ("Standard Jet DB" after four bytes).
bool IsJetDatabaseFile(const std::filesystem::path& path);
// The message for a course database that did not open: names the file when it is a Jet file;
// otherwise the fallback text followed by the store's reason (when one is given).
std::string DescribeDatabaseFailure(const std::filesystem::path& path, const std::string& fallback,
                                    const std::string& reason);
