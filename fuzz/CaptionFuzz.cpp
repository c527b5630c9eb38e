// The captions typed over slide titles (TamroCustomPPTCaption.pcl) as an older recorder or a hand
// edit may leave them: they lay over the titles without a fault, and setting one caption changes
// that caption alone.
#include "FuzzKit.h"

#include "foundation/Exception.h"
#include "lecturecapture/CustomPPTCaption.h"

using namespace Tamrovel;
using namespace Tamrovel::Recorder;

namespace {

std::vector<std::string> Captions(const std::filesystem::path& file)
{
    std::vector<std::string> titles{"1 一", "2 二", "3 三", "4 四", "5 五"};
    CCustomPPTCaption::UpdateList(file, titles);
    return titles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int index = data[0] % 6;
    const auto file = Fuzz::WriteScratch("TamroCustomPPTCaption.pcl", Fuzz::Bytes(data + 1, size - 1));
    std::vector<std::string> expected = Captions(file);
    Fuzz::Check(expected.size() == 5, "captions keep the number of slides");

    const std::string caption = "新的 标题";
    try {
        CCustomPPTCaption::AddCustomCaption(file, index, caption);
    } catch (const CRunException& error) {
        Fuzz::Fail("a caption is set in any caption file", error.what());
    }
    if (index < 5)
        expected[static_cast<size_t>(index)] = caption;
    Fuzz::Check(Captions(file) == expected, "setting a caption changes that caption alone");
    return 0;
}
