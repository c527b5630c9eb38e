// Office Open XML presentations as teachers bring them: the zip package is read within its limits,
// relationships are followed only to the package's own parts, and the titles found are text.
#include "FuzzKit.h"

#include "foundation/Text.h"
#include "lecturecapture/PptTitles.h"

using namespace Tamrovel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto titles = Recorder::ParsePptxSlideTitles(Fuzz::Bytes(data, size)))
        for (const std::string& title : *titles)
            Fuzz::Check(IsValidUtf8(title), "a title is UTF-8");
    return 0;
}
