// PowerPoint 97-2003 files as teachers bring them: the compound file and the slide records are
// walked without reading outside the file, and the titles found are text.
#include "FuzzKit.h"

#include "foundation/Text.h"
#include "lecturecapture/PptTitles.h"

using namespace Tamrovel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto titles = Recorder::ParsePptSlideTitles(Fuzz::Bytes(data, size)))
        for (const std::string& title : *titles)
            Fuzz::Check(IsValidUtf8(title), "a title is UTF-8");
    return 0;
}
