// A saved slide show's folder as a teacher's presentation program may leave it: pres.xml, the
// outline's frame page, the outline page (outline.htm) and the captions file, in that order. The
// slide list and titles read without a fault, one title per slide, each on one line.
#include "FuzzKit.h"

#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "lecturecapture/PPTLib.h"

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parts = Fuzz::SplitParts(Fuzz::Bytes(data, size), 4);
    const fs::path folder = Fuzz::Scratch() / "show.files";
    fs::remove_all(folder);
    Fuzz::WriteScratch("show.files/pres.xml", parts[0]);
    Fuzz::WriteScratch("show.files/frame.htm", parts[1]);
    Fuzz::WriteScratch("show.files/outline.htm", parts[2]);
    if (!parts[3].empty())
        Fuzz::WriteScratch("show.files/TamroCustomPPTCaption.pcl", parts[3]);
    Fuzz::WriteScratch("show.files/fullscreen.htm", "<html></html>");
    Fuzz::WriteScratch("show.files/script.js", "");

    const std::vector<std::string> slides = PPTLib::ReadSlideList(folder);
    try {
        PPTLib::CheckSlideFolder(folder);
        for (const std::string& page : slides)
            Fuzz::Check(PPTLib::IsSafePageName(page), "an accepted show names safe pages");
    } catch (const CRunException&) {
    }
    const std::vector<std::string> titles = PPTLib::ReadSlideTitles(folder);
    Fuzz::Check(titles.size() == slides.size(), "one title per slide");
    for (const std::string& title : titles)
        Fuzz::Check(IsValidUtf8(title) && title.find_first_of("\r\n") == std::string::npos,
                    "a title is one line of text", title);
    return 0;
}
