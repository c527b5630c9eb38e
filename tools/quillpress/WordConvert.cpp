#include "WordConvert.h"

#include "coursestore/ChildProcess.h"
#include "coursestore/DocBridge.h"
#include "coursestore/PageUtil.h"
#include "coursestore/ScratchFolder.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace Tamrovel::Quillpress {

namespace {

bool IsExecutableFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// The last line LibreOffice wrote that says something: its reason for a failure.
std::string LastLine(const fs::path& log)
{
    std::ifstream in(log, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        line = Trim(ReplaceAll(line, "\r", ""));
        // Said on every start without Java, and no reason for anything.
        if (!line.empty() && line.find("javaldx") == std::string::npos)
            last = line;
    }
    return last;
}

// The program's full path: the path itself when it names an executable file, the first match in
// PATH for a plain name; empty when there is none.
fs::path FindProgram(const std::string& program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? fs::path(program) : fs::path();
    const char* path = std::getenv("PATH");
    for (const std::string& folder : SplitString(path ? path : "", ':')) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

// The arguments of one LibreOffice conversion of html into a Word document in outDir.
std::vector<std::string> WordConversionArgv(const fs::path& office, const fs::path& profile, const fs::path& html,
                                            const fs::path& outDir)
{
    // The HTML is read as a text document (not a web page, which has no Word filter).
    return {office.string(),
            "-env:UserInstallation=" + PathToFileUrl(profile.string()),
            "--headless",
            "--invisible",
            "--nologo",
            "--norestore",
            "--nolockcheck",
            "--nodefault",
            "--infilter=HTML (StarWriter)",
            "--convert-to",
            "doc:MS Word 97",
            "--outdir",
            outDir.string(),
            html.string()};
}

}  // namespace

bool ConvertHtmlToWord(const fs::path& html, const fs::path& target, const std::string& officeProgram,
                       std::chrono::seconds limit, std::string& error)
{
    const fs::path office = FindProgram(officeProgram);
    if (office.empty()) {
        error = "找不到 LibreOffice（" + officeProgram + "），无法导出 Word 文件。请安装 LibreOffice。";
        return false;
    }
    CScratchFolder work("quillpress");
    const fs::path profile = work.Path() / "profile";
    const fs::path outDir = work.Path() / "out";
    std::error_code ec;
    if (!work.IsValid() || !fs::create_directories(outDir, ec) || !WriteOfficeProfile(profile)) {
        error = "无法创建临时文件夹，无法导出 Word 文件。";
        return false;
    }
    const fs::path log = work.Path() / "office.log";
    bool timedOut = false;
    const bool ended = RunProgram(WordConversionArgv(office, profile, html, outDir), limit, &timedOut, log);
    const fs::path result = outDir / (html.stem().string() + ".doc");
    if (timedOut) {
        error = "LibreOffice 在 " + std::to_string(limit.count()) + " 秒内未完成转换，Word 文件未导出。";
        return false;
    }
    if (!ended || !fs::is_regular_file(result, ec) || fs::file_size(result, ec) == 0) {
        const std::string reason = LastLine(log);
        error = "LibreOffice 转换失败，Word 文件未导出。" + (reason.empty() ? std::string() : "（" + reason + "）");
        return false;
    }
    const std::string document = File::ReadWholeFile(result);
    if (document.size() != fs::file_size(result, ec)) {
        error = "无法读取 LibreOffice 转换的文件，Word 文件未导出。";
        return false;
    }
    try {
        File::WriteWholeFile(target, document);
    } catch (const CException& failed) {
        error = failed.Message();
        return false;
    }
    return true;
}

}  // namespace Tamrovel::Quillpress
