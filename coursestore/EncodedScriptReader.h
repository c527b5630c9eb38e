#pragma once
// Reader of a recording's command lists, "CourseInfo/s.esf" under a video folder.
//
// The file is bytes without a header: the pointer-command list, the main-command list, then two
// bytes giving the main list's length (least significant byte first). Each list item is CP936 text
// followed by ";". Pointer items are stored without their command name "MoveMouse".

#include <filesystem>
#include <string>
#include <vector>

namespace Tamrovel {

class CEncodedScriptReader {
public:
    // Fills both lists (UTF-8 texts, in file order) from <folder>/CourseInfo/s.esf; pointer items
    // get "MoveMouse" put back in front. CRunException "对不起，无法打开视频文件！" when the file
    // cannot be opened, "对不起，错误的文件格式！" when its content is not a pair of lists and a
    // trailer (also a trailer that cannot be the main list's length).
    static void Read(const std::filesystem::path& folder, std::vector<std::string>& mainList,
                     std::vector<std::string>& pointerList);

    // The same for the bytes of an s.esf.
    static void Parse(const std::string& bytes, std::vector<std::string>& mainList,
                      std::vector<std::string>& pointerList);

    static std::filesystem::path GetFilePath(const std::filesystem::path& folder);
};

}  // namespace Tamrovel
