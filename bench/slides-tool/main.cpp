// bench-slides make <folder> <slides>: writes <folder>/deck.ppt with that many titled slides.
// bench-slides run <deck> <project folder>: imports the deck as a recorder project's slides and
// prints the number of slides.
// bench-slides profile <folder>: writes the LibreOffice profile every conversion of the suite starts
// with, for the benchmark's peer.

#include "desktop/OfficeRun.h"
#include "lecturecapture/PPTLib.h"
#include "lecturecapture/ProjectSetting.h"
#include "lecturecapture/tests/support/RecorderFixtures.h"

#include <cstdio>
#include <exception>
#include <string>

namespace fs = std::filesystem;
using namespace Tamrovel;

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "make" && argc == 4) {
            std::vector<std::string> titles;
            for (int i = 1; i <= std::stoi(argv[3]); ++i)
                titles.push_back("第" + std::to_string(i) + "张幻灯片");
            const fs::path deck = Testing::MakeDeck(argv[2], "deck", titles);
            if (deck.empty())
                return 1;
            std::printf("%s\n", deck.c_str());
            return 0;
        }
        if (command == "profile" && argc == 3)
            return WriteOfficeProfile(argv[2]) ? 0 : 1;
        if (command == "run" && argc == 4) {
            Testing::UseBuildProgramFolder();
            Recorder::CProjectSetting ps;
            ps.ProjectFolder = argv[3];
            ps.PPTFile = argv[2];
            fs::create_directories(ps.ProjectFolder);
            ps.ConvertPPTToHtm();
            std::printf("%zu\n", Recorder::PPTLib::ReadSlideList(ps.GetPPTHtmFolder()).size());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-slides: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench-slides make <folder> <slides> | run <deck> <project folder> | profile <folder>\n");
    return 2;
}
