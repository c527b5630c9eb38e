#pragma once
// What a process took of the machine, for the tests that bound it: its peak resident memory as the
// kernel counts it (VmHWM), which a test can start anew before the work it measures, and the disk
// a file takes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace Tamrovel::Testing {

// The peak resident memory of the process (0: this one) in bytes; 0 when it cannot be read.
inline std::uint64_t PeakResidentBytes(pid_t pid = 0)
{
    std::ifstream status(pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Starts the peak anew at the process's present size; false when the system does not allow it.
inline bool ResetPeakResident(pid_t pid = 0)
{
    std::ofstream clear(pid == 0 ? std::string("/proc/self/clear_refs") : "/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The bytes of the disk the file takes (its blocks, not its size).
inline std::uint64_t DiskBytes(const std::filesystem::path& file)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

// A page of the given size on the disk as a few kilobytes: its head written, the rest a hole.
inline void MakeSparsePage(const std::filesystem::path& file, std::uint64_t size)
{
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "<html><head><meta charset=\"utf-8\"><title>大</title></head><body><p>很长的网页</p>";
    }
    std::filesystem::resize_file(file, size);
}

}  // namespace Tamrovel::Testing
