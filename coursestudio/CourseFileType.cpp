#include "coursestudio/CourseFileType.h"

#include "desktop/ChildProcess.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/ProgramFolder.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

using namespace Tamrovel;

namespace {

// Writes the file when its bytes differ from the text; true when it wrote.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text)
{
    // An unreadable or missing old file reads as empty and is written like a changed one.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) && File::ReadWholeFile(path) == text)
        return false;
    File::WriteWholeFile(path, text, File::CAtomicFile::Flush::No);
    return true;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::filesystem::path CCourseFileType::UserDataFolder()
{
    return GetUserDataHome();
}

std::filesystem::path CCourseFileType::DesktopFilePath(const std::filesystem::path& dataFolder,
                                                       const CAuthoringVariant& variant, Scope scope)
{
    const std::string name = LowerCase(variant.ProgramName) + ".desktop";
    return dataFolder / "applications" / (scope == Scope::Installation ? "yanhu-" + name : name);
}

std::filesystem::path CCourseFileType::MimePackagePath(const std::filesystem::path& dataFolder,
                                                       const CAuthoringVariant& variant)
{
    return dataFolder / "mime" / "packages" / (LowerCase(variant.ProgramName) + "-" + variant.Extension + ".xml");
}

std::string CCourseFileType::ExecArgument(std::string_view argument)
{
    if (!IsValidUtf8(argument))
        throw CRunException("程序路径不是有效的 UTF-8 文本，无法登记课程文件类型。");
    for (const char c : argument) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw CRunException("程序路径 " + std::string(argument) + " 含有控制字符，无法登记课程文件类型。");
    }
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string exec;
    if (argument.find_first_of(reserved) == std::string_view::npos && !argument.empty()) {
        exec = argument;
    } else {
        exec = "\"";
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                exec += '\\';
            exec += c;
        }
        exec += '"';
    }
    // The Exec value is a string value of the desktop file, whose own escape doubles "\"; a "%"
    // that is not a field code is written "%%".
    std::string value;
    for (const char c : exec) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

std::string CCourseFileType::DesktopFileText(const std::filesystem::path& programPath, const CAuthoringVariant& variant,
                                             Scope scope)
{
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n";
    text += "Name=" + variant.ProgramName + "\n";
    text += "Name[zh_CN]=" + variant.MainTitle + "\n";
    text += "Comment=Yanhu Course Project File\n";
    text += "Exec=" + ExecArgument(programPath.string()) + " %f\n";
    text += "MimeType=" + variant.MimeType + ";\n";
    text += "Terminal=false\n";
    text += scope == Scope::Installation ? "Categories=Education;\n" : "NoDisplay=true\n";
    return text;
}

std::string CCourseFileType::MimePackageText(const CAuthoringVariant& variant)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += "  <mime-type type=\"" + variant.MimeType + "\">\n";
    text += "    <comment>Yanhu Course Project File</comment>\n";
    text += "    <glob pattern=\"*." + variant.Extension + "\"/>\n";
    text += "  </mime-type>\n"
            "</mime-info>\n";
    return text;
}

bool CCourseFileType::Register(const std::filesystem::path& programPath, const std::filesystem::path& dataFolder,
                               const CAuthoringVariant& variant, Scope scope)
{
    if (dataFolder.empty() || programPath.empty())
        return false;
    bool mimeChanged = false;
    bool desktopChanged = false;
    try {
        const std::string desktop = DesktopFileText(programPath, variant, scope);
        const std::filesystem::path desktopPath = DesktopFilePath(dataFolder, variant, scope);
        const std::filesystem::path mimePath = MimePackagePath(dataFolder, variant);
        std::filesystem::create_directories(desktopPath.parent_path());
        std::filesystem::create_directories(mimePath.parent_path());
        mimeChanged = WriteIfChanged(mimePath, MimePackageText(variant));
        desktopChanged = WriteIfChanged(desktopPath, desktop);
    } catch (const CException&) {
        return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    // The desktop reads the caches, not the packages; a missing tool leaves the files for the
    // next login's refresh, so its result is not a failure of the registration. Every start
    // comes here: the tools run only when a file changed or a cache is missing, and nobody
    // waits for them, so the start does not. The installation's step waits: when it ends,
    // nothing more is written below the installation.
    const auto refresh = [scope](const std::vector<std::string>& argv) {
        if (scope == Scope::Installation)
            RunProgram(argv, std::chrono::minutes(2));
        else
            StartDetachedProgram(argv);
    };
    std::error_code ec;
    if (mimeChanged || !std::filesystem::exists(dataFolder / "mime" / "mime.cache", ec))
        refresh({"update-mime-database", (dataFolder / "mime").string()});
    if (desktopChanged || !std::filesystem::exists(dataFolder / "applications" / "mimeinfo.cache", ec))
        refresh({"update-desktop-database", (dataFolder / "applications").string()});
    return true;
}

std::optional<int> CCourseFileType::RunRegisterCommand(int argc, char** argv, const CAuthoringVariant& variant)
{
    if (argc < 2 || std::string_view(argv[1]) != "--register-file-type")
        return std::nullopt;
    if (argc < 3 || argc > 4 || !*argv[2]) {
        std::fprintf(stderr, "用法：%s --register-file-type <数据文件夹> [<程序路径>]\n", argv[0]);
        return 1;
    }
    const std::filesystem::path program = argc == 4 ? std::filesystem::path(argv[3]) : GetModuleFilePath();
    if (!Register(program, argv[2], variant, Scope::Installation)) {
        std::fprintf(stderr, "无法在 %s 中登记课程文件类型。\n", argv[2]);
        return 1;
    }
    return 0;
}
