#pragma once
// MirrorAgent's single argument: "server|package file|direction|user name|password digest|course
// Id". A digest field of "-" means the digest arrives as the first line of standard input, so the
// secret never stands on a command line.

#include <istream>
#include <optional>
#include <string>

namespace Tamrovel::Sync {

struct SyncCommandLine {
    static constexpr const char* BadArguments = "启动参数错误！";

    std::string serverUrl;
    std::string packageFile;
    long direction = 0;  // 0 upload, any other number download
    std::string userName;
    std::string passwordDigest;
    long courseId = 0;

    bool IsDownload() const { return direction != 0; }
    // Nothing when the argument is not six fields, the direction or course Id is not a decimal
    // number (the course Id above 0), or a "-" digest finds no line on the input.
    static std::optional<SyncCommandLine> Parse(const std::string& argument, std::istream& input);
};

}  // namespace Tamrovel::Sync
