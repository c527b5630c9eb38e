// bench-record run <clip> <output> <profile>: encodes the clip's video and sound through the
// recorder's encoder, as fast as they encode.
// bench-record launch <clip> <output> <profile>: prints the gst-launch-1.0 arguments of the same
// elements.

#include "lecturecapture/GstEncoder.h"

#include <cstdio>
#include <string>

using namespace Tamrovel::Recorder;

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command != "run" && command != "launch") || argc != 5) {
        std::fprintf(stderr, "usage: bench-record run|launch <clip> <output> <profile>\n");
        return 2;
    }
    EncoderSetup setup;
    setup.sVideoInput = setup.sAudioInput = argv[2];
    setup.outputFile = argv[3];
    setup.profileFile = argv[4];
    std::string error;
    if (command == "launch") {
        const std::string line = CGstEncoder::FileInputLaunchLine(setup, error);
        if (line.empty()) {
            std::fprintf(stderr, "bench-record: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", line.c_str());
        return 0;
    }
    CGstEncoder encoder;
    encoder.SetPaceFileInputs(false);
    // The whole clip: the stream ends by itself when the file runs out.
    if (!encoder.Setup(setup, error) || !encoder.Start() || !encoder.WaitForEnd(600000) || !encoder.Stop(10000)) {
        std::fprintf(stderr, "bench-record: %s\n", error.empty() ? encoder.GetLastError().c_str() : error.c_str());
        return 1;
    }
    return 0;
}
