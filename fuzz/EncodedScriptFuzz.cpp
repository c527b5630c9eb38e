// A recording's command lists (CourseInfo/s.esf) from a copied or damaged recording: lists the
// reader accepts are written back and read again as the same lists.
#include "FuzzKit.h"

#include "coursestore/EncodedScriptReader.h"
#include "coursestore/EncodedScriptWriter.h"
#include "foundation/Exception.h"

using namespace Tamrovel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> mainList, pointerList;
    try {
        CEncodedScriptReader::Parse(std::string(Fuzz::Bytes(data, size)), mainList, pointerList);
    } catch (const CRunException&) {
        return 0;
    }
    const auto folder = Fuzz::Scratch() / "video";
    std::filesystem::create_directories(folder / "CourseInfo");
    try {
        CEncodedScriptWriter::Write(CEncodedScriptReader::GetFilePath(folder), mainList, pointerList);
    } catch (const CRunException&) {
        return 0;  // a text CP936 cannot hold, refused by the writer
    }
    std::vector<std::string> mainAgain, pointerAgain;
    try {
        CEncodedScriptReader::Read(folder, mainAgain, pointerAgain);
    } catch (const CRunException& error) {
        Fuzz::Fail("written lists are accepted", error.what());
    }
    Fuzz::Check(mainAgain == mainList && pointerAgain == pointerList, "written lists read back");
    return 0;
}
