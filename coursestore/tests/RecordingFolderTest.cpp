// A recording folder's note of the section it is for appears whole or not at all: an opening that
// finds a note reads every part of it.
#include "coursestore/RecordingFolder.h"

#include "foundation/FaultPoint.h"
#include "foundation/IniFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path MakeNodeResource(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid())) / "NodeResource";
    fs::remove_all(folder.parent_path());
    fs::create_directories(folder);
    return folder;
}

}  // namespace

// Begin ended at each step of its file-system work, as a kill there would end it: the folder it
// leaves holds no note or one with every key.
TEST(RecordingFolder, ANoteKilledAtAnyStepIsWholeOrAbsent)
{
    const fs::path nodeResource = MakeNodeResource("recording-note");
    const CRecordingFolder::Note note{42, 3, "N42\\讲座\\index.htm", 2, "讲座"};
    bool finished = false;
    for (std::int64_t step = 1; !finished && step < 100; ++step) {
        SCOPED_TRACE("ended at step " + std::to_string(step));
        for (const fs::path& folder : CRecordingFolder::List(nodeResource))
            fs::remove_all(folder);
        const pid_t child = ::fork();
        if (child == 0) {
            Tamrovel::Fault::Arm(step, Tamrovel::Fault::Action::Exit);
            try {
                CRecordingFolder::Begin(nodeResource, note);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        finished = WEXITSTATUS(status) == 0;
        if (!finished) {
            ASSERT_EQ(WEXITSTATUS(status), Tamrovel::Fault::ExitStatus);
        }
        for (const fs::path& folder : CRecordingFolder::List(nodeResource)) {
            const fs::path file = folder / "Recording.ini";
            if (!fs::exists(file))
                continue;
            const Tamrovel::CIniFile ini(file);
            EXPECT_EQ(ini.GetIniInt("Recording", "Section", -1), 42);
            EXPECT_EQ(ini.GetIniInt("Recording", "Type", -1), 3);
            EXPECT_EQ(ini.GetIniValue("Recording", "Path"), note.path);
            EXPECT_EQ(ini.GetIniInt("Recording", "OpenType", -1), 2);
            EXPECT_EQ(ini.GetIniValue("Recording", "Video"), "讲座");
        }
    }
    EXPECT_TRUE(finished) << "Begin never ran to its end";
    fs::remove_all(nodeResource.parent_path());
}
