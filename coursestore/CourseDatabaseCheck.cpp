/*
 * Recognises a Jet database by its header and builds the message shown when a course database does
 * not open.
 */
#include "coursestore/CourseDatabaseCheck.h"

#include <fstream>

bool IsJetDatabaseFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Nineteen bytes are four leading bytes plus the 15-character signature; a shorter file reads
    // as not Jet.
    char head[19] = {};
    if (!in.read(head, sizeof head))
        return false;
    return std::string(head + 4, 15) == "Standard Jet DB";
}

std::string DescribeDatabaseFailure(const std::filesystem::path& path, const std::string& fallback,
                                    const std::string& reason)
{
    if (IsJetDatabaseFile(path))
        return "课程数据库 " + path.string() + " 是旧版程序的 Jet 数据库，不能直接打开。请先用升级工具把课程升级。";
    return reason.empty() ? fallback : fallback + "\n" + reason;
}
