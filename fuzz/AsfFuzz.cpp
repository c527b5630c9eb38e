// Recorded streams as a damaged disk or a hostile sender may hand them over: the reader walks the
// header objects and the data packets without leaving the file, and a stream it accepts saves
// with its script commands and markers and reads back with the same ones.
#include "FuzzKit.h"

#include "foundation/AsfFile.h"

using namespace Tamrovel;
using namespace Tamrovel::Asf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto input = Fuzz::WriteScratch("fuzz.asf", Fuzz::Bytes(data, size));
    const auto output = Fuzz::Scratch() / "saved.asf";
    std::vector<ScriptCommand> commands;
    std::vector<Marker> markers;
    try {
        CAsfFile file(input);
        file.GetDuration();
        file.HasScriptStream();
        file.ReadSamples([](uint16_t) { return true; }, [](const Sample& sample) { ParseScriptSample(sample.data); });
        file.MeasureDuration();
        file.RepairDuration();
        commands = file.GetScriptCommands();
        markers = file.GetMarkers();
        file.SetScriptCommands(commands);
        file.SetMarkers(markers);
        file.Save(output);
    } catch (const CRunException&) {
        return 0;
    }
    try {
        CAsfFile saved(output);
        Fuzz::Check(saved.GetScriptCommands() == commands, "saved script commands read back");
        Fuzz::Check(saved.GetMarkers() == markers, "saved markers read back");
        saved.ReadSamples([](uint16_t) { return true; }, [](const Sample&) {});
    } catch (const CRunException& error) {
        Fuzz::Fail("a saved stream reads back", error.what());
    }
    return 0;
}
