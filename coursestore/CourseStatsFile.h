#pragma once
// "DataInfo.dti": the course statistics kept between two openings, one line "%d,%d,%f" of
// Count, Changed and Size (C locale, six decimals, no line end).

#include "coursestore/CourseStats.h"

#include <filesystem>

class CCourseStatsFile {
public:
    explicit CCourseStatsFile(std::filesystem::path path) : m_strPath(std::move(path)) {}

    // The unknown values for a missing or empty file or a line without exactly three fields;
    // a field that is no number reads as 0.
    CourseStats Read() const;
    // False when the file cannot be written; the old file then stays whole.
    bool Write(const CourseStats& stats) const;

    const std::filesystem::path& GetPath() const { return m_strPath; }

private:
    std::filesystem::path m_strPath;
};
