/*
 * Builds and writes s.esf bytes. Encode turns both texts into CP936, puts the pointer text before
 * the main text and appends the main length low byte first. It then parses the result with
 * CEncodedScriptReader and refuses anything that would not read back. WriteLists stores those
 * bytes through File::WriteWholeFile. Write first joins item vectors into the two texts.
 */
#include "coursestore/EncodedScriptWriter.h"

#include "coursestore/EncodedScriptReader.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <strings.h>

namespace Tamrovel {

std::string CEncodedScriptWriter::Encode(const std::string& mainList, const std::string& pointerList)
{
    const std::string main = ToCp936(mainList);
    const std::string pointers = ToCp936(pointerList);
    // The limit applies to the CP936 byte count, because that is what the trailer counts, not the
    // UTF-8 size.
    if (main.size() > kMaxMainListBytes)
        throw CRunException("录制的命令列表长达 " + std::to_string(main.size()) +
                            " 字节，超出 s.esf 能记录的 65535 字节，命令列表未能保存！");
    std::string bytes = pointers + main;
    // A 300-byte main list gives 0x2C and then 0x01.
    bytes += static_cast<char>(main.size() & 0xFF);
    bytes += static_cast<char>(main.size() >> 8);
    // Never leave a file the reader would refuse (a pointer item that is not "(x, y)", a list
    // part without its closing ";").
    try {
        std::vector<std::string> mainItems, pointerItems;
        // The parsed items are thrown away; only whether Parse throws matters.
        CEncodedScriptReader::Parse(bytes, mainItems, pointerItems);
    } catch (const CRunException&) {
        throw CRunException("录制的命令列表格式不正确，命令列表未能保存！");
    }
    return bytes;
}

void CEncodedScriptWriter::WriteLists(const std::filesystem::path& file, const std::string& mainList,
                                      const std::string& pointerList)
{
    File::WriteWholeFile(file, Encode(mainList, pointerList));
}

void CEncodedScriptWriter::Write(const std::filesystem::path& file, const std::vector<std::string>& mainList,
                                 const std::vector<std::string>& pointerList)
{
    auto join = [](const std::vector<std::string>& items, bool pointer) {
        std::string text;
        for (const std::string& item : items) {
            std::string_view entry = item;
            // The prefix is matched ignoring case and must be the first nine characters, so
            // "movemouse(1, 2)" is stored as "(1, 2)".
            if (pointer && entry.size() >= 9 && strncasecmp(entry.data(), "MoveMouse", 9) == 0)
                entry.remove_prefix(9);
            // An inner ";" would split the item in two when the file is read back.
            if (entry.find(';') != std::string_view::npos)
                throw CRunException("命令 \"" + item + "\" 含有分号，无法写入 s.esf！");
            text.append(entry);
            text += ';';
        }
        return text;
    };
    WriteLists(file, join(mainList, false), join(pointerList, true));
}

}  // namespace Tamrovel
