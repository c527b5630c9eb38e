/*
 * Splits the bytes of an s.esf into the main-command list and the pointer-command list. Read finds
 * the file without regard to case, loads all its bytes and hands them to Parse. Parse takes the
 * last two bytes as the main list's length and splits the rest at that point, pointer part first.
 * Each part becomes UTF-8 items through SplitPart. Pointer items are then checked and get
 * "MoveMouse" put back. Any failure throws CRunException with one of the two messages below.
 */
#include "coursestore/EncodedScriptReader.h"

#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"

#include <fstream>
#include <sstream>

namespace Tamrovel {

namespace {

const char kCannotOpen[] = "对不起，无法打开视频文件！";
const char kBadFormat[] = "对不起，错误的文件格式！";

bool IsWholeNumber(std::string_view text)
{
    // One leading minus is allowed; "-" alone is refused because nothing is left after it.
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A pointer item is "(x, y)". Anything else in the pointer part means the trailer does not give
// the real length of the main list (for example one written past what two bytes can count).
bool IsPointerItem(std::string_view item)
{
    // "(0, 0)" is the shortest item that can pass, at six characters.
    if (item.size() < 6 || item.front() != '(' || item.back() != ')')
        return false;
    item = item.substr(1, item.size() - 2);
    // The separator must be a comma and exactly one blank, so "(3,4)" is refused.
    const size_t comma = item.find(", ");
    return comma != std::string_view::npos && IsWholeNumber(item.substr(0, comma)) &&
           IsWholeNumber(item.substr(comma + 2));
}

std::vector<std::string> SplitPart(std::string_view part)
{
    // A non-empty part must end with ";", so no unterminated item is accepted.
    if (!part.empty() && part.back() != ';')
        throw CRunException(kBadFormat);
    std::vector<std::string> items;
    for (const std::string& piece : SplitString(part, ';'))
        items.push_back(FromCp936(piece));
    return items;
}

}  // namespace

std::filesystem::path CEncodedScriptReader::GetFilePath(const std::filesystem::path& folder)
{
    return folder / "CourseInfo" / "s.esf";
}

void CEncodedScriptReader::Read(const std::filesystem::path& folder, std::vector<std::string>& mainList,
                                std::vector<std::string>& pointerList)
{
    // Recordings made on Windows may spell the folder or the file in another case.
    std::filesystem::path file = FindPathIgnoringCase(folder, "CourseInfo/s.esf");
    if (file.empty())
        throw CRunException(kCannotOpen);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw CRunException(kCannotOpen);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw CRunException(kBadFormat);
    Parse(bytes.str(), mainList, pointerList);
}

void CEncodedScriptReader::Parse(const std::string& bytes, std::vector<std::string>& mainList,
                                 std::vector<std::string>& pointerList)
{
    if (bytes.size() < 2)
        throw CRunException(kBadFormat);
    // The body is everything before the two-byte trailer.
    const size_t body = bytes.size() - 2;
    // The low byte comes first: trailer bytes 0x2C 0x01 give 44 + 256 = 300.
    const size_t mainLength = static_cast<unsigned char>(bytes[body]) |
                              (static_cast<unsigned char>(bytes[body + 1]) << 8);
    // A length beyond the body cannot be a split point, so it is refused before substr could take
    // too little.
    if (mainLength > body)
        throw CRunException(kBadFormat);
    const std::string_view all(bytes.data(), body);
    std::vector<std::string> pointers = SplitPart(all.substr(0, body - mainLength));
    std::vector<std::string> commands = SplitPart(all.substr(body - mainLength));
    for (std::string& item : pointers) {
        if (!IsPointerItem(item))
            throw CRunException(kBadFormat);
        item.insert(0, "MoveMouse");
    }
    // The outputs are assigned only after every check has passed, so a throw leaves the caller's
    // vectors as they were.
    mainList = std::move(commands);
    pointerList = std::move(pointers);
}

}  // namespace Tamrovel
